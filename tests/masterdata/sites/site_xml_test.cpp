// The site correlation's XML and stateless entry points on both engines,
// late-bound as importers call them: the key lists, the operation matrix of
// the save from XML (Insert, Update, UpdateInsert against a site present and
// absent), an insertion with its agent element giving exactly one agent row,
// the report entry, the read to XML and the delete by the root's key, and
// documents the filler cannot write: nothing is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "suite/interfaces/database_service.h"
#include "tests/masterdata/sites/site_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kFiller = "ORVBGAnag.clsCrSediXML";

std::string siteDoc(const std::string& operation, const std::string& number, const std::string& name,
                    const std::string& agent = "") {
    std::string key = "<cod_anagra_sede>000001</cod_anagra_sede><ind_sede>D</ind_sede>";
    if (!number.empty()) key += "<cdn_sede>" + number + "</cdn_sede>";
    return "<Record operation=\"" + operation + "\"><CA_SEDI>" + key + "<des_sede>" + name +
           "</des_sede><cod_naz>IT</cod_naz></CA_SEDI>" + agent + "</Record>";
}

class SiteXml : public SiteTest {
protected:
    bool saveXml(const std::string& doc, Variant& errori, Variant& warning) {
        std::vector<Variant> a{Variant::byRef(tx_),     info_,          Variant(doc), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(true)};
        return call(obj_, "SaveFromXml", a).asBool();
    }
    bool deleteXml(const std::string& doc, Variant& errori, Variant& warning) {
        std::vector<Variant> a{Variant::byRef(tx_),     info_,          Variant(doc), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(true)};
        return call(obj_, "DeleteFromXml", a).asBool();
    }
    bool readXml(Variant chiavi, Variant& errori, Variant& document) {
        Variant warning;
        std::vector<Variant> a{Variant::byRef(tx_),     info_,          Variant::byRef(chiavi), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(true),          Variant::byRef(document)};
        return call(obj_, "ReadToXml", a).asBool();
    }
};

TEST_P(SiteXml, KeyListsNameTheSiteKeyForBothTables) {
    for (const char* table : {"CA_SEDI", "CO_SEDI_AGE", "CA_ANAGRAFICHE", "co_sedi_age"}) {
        SCOPED_TRACE(table);
        Variant campi, tipi;
        std::vector<Variant> a{Variant(table), Variant::byRef(campi), Variant::byRef(tipi)};
        call(obj_, "CampiPerFiltroDettagliDocumento", a);
        std::vector<std::string> got;
        const SafeArray& ca = campi.asArray();
        const SafeArray& ta = tipi.asArray();
        for (int32_t i = ca.lbound(); i <= ca.ubound(); ++i)
            got.push_back(vb::CStr(ca.at(i)) + "/" + vb::CStr(ta.at(i)));
        const bool site = std::string(table) == "CA_SEDI" || std::string(table) == "CO_SEDI_AGE";
        const std::vector<std::string> expected =
            site ? std::vector<std::string>{"cod_anagra_sede/V", "ind_sede/C", "cdn_sede/I"} : std::vector<std::string>{};
        EXPECT_EQ(got, expected);
    }
}

TEST_P(SiteXml, TheOperationDecidesBetweenANewSiteAndTheStoredOne) {
    struct Case {
        const char* operation;
        const char* number;  // of the document's site: 1 is stored, 4 is not
        bool saved;
        const char* error;   // the entry of a refused document
        int64_t sites;       // sites afterwards
    } cases[] = {
        {"Insert", "4", true, "", 2},
        {"Insert", "1", false, "", 1},  // the stored key: the insertion is refused by the database
        {"Update", "1", true, "", 1},
        {"Update", "4", false, "Elemento non trovato per tipo operazione Update: nessun record con cod_anagra_sede=000001 ind_sede=D cdn_sede=4", 1},
        {"UpdateInsert", "1", true, "", 1},
        {"UpdateInsert", "4", true, "", 2},
        {"Delete", "1", false, "Tipo operazione non riconosciuta: \"Delete\" (le operazioni ammesse sono Insert, Update e UpdateInsert, nell'attributo operation dell'elemento radice)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.number);
        raw().execute("DELETE FROM CA_SEDI WHERE cdn_sede <> 1", {});
        raw().execute("DELETE FROM CO_SEDI_AGE WHERE cdn_sede <> 1", {});
        raw().execute("UPDATE CA_SEDI SET des_sede = 'Sede principale'", {});
        Variant errori, warning;
        const bool ok = saveXml(siteDoc(c.operation, c.number, "Da XML"), errori, warning);
        EXPECT_EQ(ok, c.saved) << (entryCount(errori) ? entryText(errori, 0) : "");
        EXPECT_EQ(count("CA_SEDI"), c.sites);
        EXPECT_EQ(count("CO_SEDI_AGE"), c.sites);  // every site keeps exactly one agent row
        const int32_t n = std::stoi(c.number);
        if (c.saved) {
            EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", n)), "Da XML");
            ASSERT_GE(entryCount(warning), 1);
            EXPECT_EQ(entryText(warning, entryCount(warning) - 1), " IMPORTATO Sede: 000001 D " + std::string(c.number));
        } else {
            EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 1)), "Sede principale");
            ASSERT_GE(entryCount(errori), 1);
            if (*c.error) {
                EXPECT_EQ(entryText(errori, 0), c.error);
                EXPECT_EQ(entryNumber(errori, 0), -1);
                EXPECT_EQ(vb::CStr(entryValue(errori, 2, 0)), kFiller);
            }
        }
    }
}

TEST_P(SiteXml, AnInsertedSiteWithItsAgentElementHasOneAgentRowUnderItsFinalKey) {
    // No number in the document: the site is numbered, and its agent row follows.
    Variant errori, warning;
    const std::string agent = "<CO_SEDI_AGE><cod_agente>000001</cod_agente><cod_zona>Z1</cod_zona></CO_SEDI_AGE>";
    ASSERT_TRUE(saveXml(siteDoc("Insert", "", "Numerata", agent), errori, warning))
        << (entryCount(errori) ? entryText(errori, 0) : "");
    EXPECT_EQ(count("CA_SEDI", "cdn_sede = 2 AND des_sede = 'Numerata'"), 1);
    EXPECT_EQ(count("CO_SEDI_AGE", "cdn_sede = 2"), 1);
    EXPECT_EQ(vb::textOf(stored("CO_SEDI_AGE", "cod_zona", "000001", "D", 2)), "Z1");
    EXPECT_EQ(entryText(warning, entryCount(warning) - 1), " IMPORTATO Sede: 000001 D 2");

    // Two agent elements for one site: the second is a second agent row, refused whole.
    errori = Variant();
    warning = Variant();
    EXPECT_FALSE(saveXml(siteDoc("Insert", "", "Doppia", agent + agent), errori, warning));
    EXPECT_GE(entryCount(errori), 1);
    EXPECT_EQ(count("CA_SEDI"), 2);
    EXPECT_EQ(count("CO_SEDI_AGE"), 2);
}

TEST_P(SiteXml, ADocumentTheFillerCannotWriteSavesNothing) {
    struct Case {
        const char* what;
        std::string doc;
    } cases[] = {
        {"a number that is no number", siteDoc("UpdateInsert", "uno", "Errata")},
        {"a column the site does not have",
         "<Record operation=\"Update\"><CA_SEDI><cod_anagra_sede>000001</cod_anagra_sede><ind_sede>D</ind_sede>"
         "<cdn_sede>1</cdn_sede><des_colonna_ignota>x</des_colonna_ignota></CA_SEDI></Record>"},
        {"an agent row for another site",
         siteDoc("Update", "1", "Errata",
                 "<CO_SEDI_AGE><cod_anagra_sede>000001</cod_anagra_sede><ind_sede>A</ind_sede><cdn_sede>9</cdn_sede>"
                 "</CO_SEDI_AGE>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant errori, warning;
        EXPECT_FALSE(saveXml(c.doc, errori, warning));
        ASSERT_GE(entryCount(errori), 1);
        EXPECT_FALSE(entryText(errori, 0).empty());
        EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 1)), "Sede principale");
        EXPECT_EQ(count("CA_SEDI") + count("CO_SEDI_AGE"), 2);
    }
}

// Documents sent inside a transaction the caller owns: a good one, then one
// of a subject that does not exist, which writes its site row and then fails
// at its own savepoint, naming the reference and the row, and is undone there. The
// caller's commit keeps the good one, and the caller may go on after it.
TEST_P(SiteXml, InTheCallersTransactionABadDocumentLeavesNothingAndTheGoodOneCommits) {
    auto doc = [](const char* subject, const char* number, const char* name) {
        return std::string("<Record operation=\"Insert\"><CA_SEDI><cod_anagra_sede>") + subject +
               "</cod_anagra_sede><ind_sede>D</ind_sede><cdn_sede>" + number + "</cdn_sede><des_sede>" + name +
               "</des_sede><cod_naz>IT</cod_naz></CA_SEDI></Record>";
    };
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    Variant errori, warning;
    EXPECT_TRUE(saveXml(doc("000001", "5", "Buona"), errori, warning));
    EXPECT_EQ(entryCount(errori), 0);
    Variant badErrors, badWarnings;
    EXPECT_FALSE(saveXml(doc("999999", "1", "Orfana"), badErrors, badWarnings));
    ASSERT_EQ(entryCount(badErrors), 1);
    EXPECT_EQ(entryValue(badErrors, 0, 0).asLong(), static_cast<int32_t>(0x80040E2F));
    // The refusal names the row at fault by its key and the value that refers to nothing.
    EXPECT_EQ(entryText(badErrors, 0),
              "Riferimento non valido: la tabella CA_SEDI ha righe che rimandano a un record di CA_ANAGRAFICHE che non "
              "esiste: la riga CA_SEDI (cod_anagra_sede=999999, ind_sede=D, cdn_sede=1) ha cod_anagra_sede=999999");
    ASSERT_EQ(entryCount(badWarnings), 1);
    EXPECT_EQ(entryText(badWarnings, 0), " NON IMPORTATO Sede: 999999 D 1");
    // The transaction goes on: a third document after the refused one is kept too.
    Variant afterErrors, afterWarnings;
    EXPECT_TRUE(saveXml(doc("000001", "6", "Dopo"), afterErrors, afterWarnings));
    EXPECT_EQ(entryCount(afterErrors), 0);
    EXPECT_NO_THROW(db->TerminaTransazione(tx_, true));
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 5)), "Buona");
    EXPECT_EQ(vb::textOf(stored("CA_SEDI", "des_sede", "000001", "D", 6)), "Dopo");
    EXPECT_EQ(count("CA_SEDI", "cod_anagra_sede = '999999'") + count("CO_SEDI_AGE", "cod_anagra_sede = '999999'"), 0);
}

TEST_P(SiteXml, ASiteGoesToXmlAndIsDeletedByTheKeyOfTheRoot) {
    Variant errori, document;
    ASSERT_TRUE(readXml(siteKey("000001", "D", 1), errori, document));
    const std::string xml = vb::CStr(document);
    EXPECT_NE(xml.find("<des_sede>Sede principale</des_sede>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CO_SEDI_AGE>"), std::string::npos) << xml;

    Variant missing = Variant("unchanged");
    EXPECT_FALSE(readXml(siteKey("000001", "D", 9), errori, missing));
    EXPECT_EQ(vb::CStr(missing), "unchanged");
    EXPECT_EQ(entryNumber(errori, 0), static_cast<int32_t>(0x80042296));
    EXPECT_EQ(entryText(errori, 0), "Recordset di testata vuoto");

    Variant e2, w2;
    EXPECT_TRUE(deleteXml("<Record cod_anagra_sede=\"000001\" ind_sede=\"D\" cdn_sede=\"1\"/>", e2, w2))
        << (entryCount(e2) ? entryText(e2, 0) : "");
    EXPECT_EQ(count("CA_SEDI") + count("CO_SEDI_AGE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteXml, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
