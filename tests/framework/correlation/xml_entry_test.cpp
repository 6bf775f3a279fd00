// The XML and stateless entry points of the subject correlation on both
// engines, late-bound by ProgID as importers call them: the key lists, the
// operation-type matrix of the save from XML, the round trip through the
// record document, the delete by the root's key, and the answers and report
// entries: from real errors and warnings, the word from whether the rows were
// written, a raising specializer hook, a text that does not load, a check
// that appends to the caller's list; a parsed document in process as its text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/correlation/xml_entry_points.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/db/engine.h"
#include "suite/db/transaction.h"
#include "suite/schema/ddl.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

constexpr const char* kFiller = "ORVBGAnag.clsCrAnagraficheXML";

std::string subjectDoc(const std::string& operation, const std::string& code, const std::string& name) {
    return "<Record operation=\"" + operation + "\"><CA_ANAGRAFICHE><cod_anagra>" + code +
           "</cod_anagra><des_ragsoc>" + name +
           "</des_ragsoc><cod_naz>IT</cod_naz><flg_pers_fis>0</flg_pers_fis></CA_ANAGRAFICHE></Record>";
}

std::string entryText(const Variant& list, int32_t i) { return vb::CStr(entryValue(list, 1, i)); }

class XmlEntry : public SubjectTest {
protected:
    // SaveFromXml, late-bound; the lists are the caller's variables.
    bool saveXml(const std::string& doc, Variant& errori, Variant& warning, bool bloccanti = true) {
        std::vector<Variant> a{Variant::byRef(tx_), info_,  Variant(doc),         Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(bloccanti)};
        return call(obj_, "SaveFromXml", a).asBool();
    }
    bool deleteXml(const std::string& doc, Variant& errori, Variant& warning) {
        std::vector<Variant> a{Variant::byRef(tx_), info_, Variant(doc), Variant::byRef(errori),
                               Variant::byRef(warning), Variant(false), Variant(true)};
        return call(obj_, "DeleteFromXml", a).asBool();
    }
    bool readXml(const std::string& code, Variant& errori, Variant& document) {
        Variant warning, chiavi = keys(code);
        std::vector<Variant> a{Variant::byRef(tx_),     info_,         Variant::byRef(chiavi),
                               Variant::byRef(errori),  Variant::byRef(warning), Variant(false),
                               Variant(true),           Variant::byRef(document)};
        return call(obj_, "ReadToXml", a).asBool();
    }
};

TEST_P(XmlEntry, KeyListsComeFromTheTableNameComparedExactly) {
    struct Case {
        const char* table;
        std::vector<std::string> columns, types;
    } cases[] = {
        {"CA_ANAGRAFICHE", {"cod_anagra"}, {"V"}},
        {"CA_ANAGRAFICHE_STO", {"cod_anagra", "dat_iniz_validita"}, {"V", "D"}},
        {"CA_CONTATTI", {"cod_anagra", "guid_contatto"}, {"V", "G"}},
        {"CA_DELEG_INTRA", {}, {}},
        {"ca_anagrafiche", {}, {}},
    };
    for (const Case& c : cases) {
        Variant campi, tipi;
        std::vector<Variant> a{Variant(c.table), Variant::byRef(campi), Variant::byRef(tipi)};
        call(obj_, "CampiPerFiltroDettagliDocumento", a);
        std::vector<std::string> gotColumns, gotTypes;
        const SafeArray& ca = campi.asArray();
        const SafeArray& ta = tipi.asArray();
        for (int32_t i = ca.lbound(); i <= ca.ubound(); ++i) gotColumns.push_back(vb::CStr(ca.at(i)));
        for (int32_t i = ta.lbound(); i <= ta.ubound(); ++i) gotTypes.push_back(vb::CStr(ta.at(i)));
        EXPECT_EQ(gotColumns, c.columns) << c.table;
        EXPECT_EQ(gotTypes, c.types) << c.table;
    }
}

// The message of a refused operation names the type given, or the record not found.
TEST_P(XmlEntry, SaveFromXmlFollowsTheOperationType) {
    const std::string known =
        " (le operazioni ammesse sono Insert, Update e UpdateInsert, nell'attributo operation dell'elemento radice)";
    struct Case {
        const char* operation;
        const char* code;
        bool ok;
        std::string error;       // the one error entry's text, or "" for none
        const char* storedName;  // des_ragsoc of the code afterwards ("" for no row)
    } cases[] = {
        {"Insert", "000777", true, "", "Nuovo"},
        {"Update", "000001", true, "", "Nuovo"},
        {"Update", "000404", false,
         "Elemento non trovato per tipo operazione Update: nessun record con cod_anagra=000404", ""},
        {"UpdateInsert", "000001", true, "", "Nuovo"},
        {"UpdateInsert", "000778", true, "", "Nuovo"},
        {"Delete", "000001", false, "Tipo operazione non riconosciuta: \"Delete\"" + known, "Rossi"},
        {"", "000001", false, "Tipo operazione non riconosciuta: il documento non ne indica" + known, "Rossi"},
        {"update", "000001", false, "Tipo operazione non riconosciuta: \"update\"" + known, "Rossi"},
    };
    for (const Case& c : cases) {
        raw().execute("UPDATE CA_ANAGRAFICHE SET des_ragsoc = 'Rossi' WHERE cod_anagra = '000001'", {});
        Variant errori, warning;
        const bool ok = saveXml(subjectDoc(c.operation, c.code, "Nuovo"), errori, warning);
        const std::string what = std::string(c.operation) + " " + c.code;
        EXPECT_EQ(ok, c.ok) << what << (entryCount(errori) ? ": " + entryText(errori, 0) : "");
        if (!c.error.empty()) {
            ASSERT_EQ(entryCount(errori), 1) << what;
            EXPECT_EQ(entryValue(errori, 0, 0).asLong(), -1) << what;
            EXPECT_EQ(entryText(errori, 0), c.error) << what;
            EXPECT_EQ(vb::CStr(entryValue(errori, 2, 0)), kFiller) << what;
            EXPECT_EQ(entryCount(warning), 0) << what;
        } else {
            EXPECT_EQ(entryCount(errori), 0) << what;
            // Exactly the report entry: the word, the label and the code.
            ASSERT_EQ(entryCount(warning), 1) << what;
            EXPECT_EQ(entryText(warning, 0), std::string(" IMPORTATO Anagrafica comune: ") + c.code) << what;
            EXPECT_EQ(entryValue(warning, 0, 0).asLong(), 0) << what;
        }
        EXPECT_EQ(ragsoc(c.code), c.storedName) << what;
    }
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 3);
}

TEST_P(XmlEntry, AnUpdateWithoutTheReadRightIsRefusedBeforeAnyFill) {
    grant("CAGSANAG", "MIC");
    Variant errori, warning;
    EXPECT_FALSE(saveXml(subjectDoc("Update", "000001", "Verdi"), errori, warning));
    ASSERT_EQ(entryCount(errori), 2);
    EXPECT_EQ(entryValue(errori, 0, 0).asLong(), static_cast<int32_t>(0x80041DB9));
    EXPECT_EQ(entryText(errori, 1), "Tipo operazione non consentita");
    EXPECT_EQ(entryCount(warning), 0);
    EXPECT_EQ(ragsoc("000001"), "Rossi");
}

TEST_P(XmlEntry, AnInsertOfThePlaceholderCodeIsReportedUnderTheCodeTheSaveGave) {
    raw().execute("INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHE', "
                  "'cod_anagra', 41)",
                  {});
    Variant errori, warning;
    const std::string doc =
        "<Record operation=\"Insert\"><CA_ANAGRAFICHE><cod_anagra>000000</cod_anagra><des_ragsoc>Senza codice</des_ragsoc><cod_naz>IT</cod_naz>"
        "<flg_pers_fis>0</flg_pers_fis></CA_ANAGRAFICHE></Record>";
    ASSERT_TRUE(saveXml(doc, errori, warning)) << (entryCount(errori) ? entryText(errori, 0) : "");
    const std::string code =
        vb::textOf(scalar("SELECT cod_anagra FROM CA_ANAGRAFICHE WHERE des_ragsoc = 'Senza codice'"));
    EXPECT_EQ(code, "000042");
    ASSERT_EQ(entryCount(warning), 1);
    EXPECT_EQ(entryText(warning, 0), " IMPORTATO Anagrafica comune: " + code);
}

TEST_P(XmlEntry, ReadToXmlGivesADocumentThatSavesBack) {
    Variant errori, document;
    ASSERT_TRUE(readXml("000001", errori, document)) << (entryCount(errori) ? entryText(errori, 0) : "");
    std::string doc = vb::CStr(document);
    EXPECT_NE(doc.find("<CA_ANAGRAFICHE>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("Rossi"), std::string::npos) << doc;
    // The same document, the name changed, saved as an update.
    const auto at = doc.find("Rossi");
    doc.replace(at, 5, "Bianchi & Figli");
    doc.replace(doc.find("Bianchi & Figli"), 15, "Bianchi &amp; Figli");
    Variant e2, w2;
    EXPECT_TRUE(saveXml(doc, e2, w2)) << (entryCount(e2) ? entryText(e2, 0) : "");
    EXPECT_EQ(ragsoc("000001"), "Bianchi & Figli");
    EXPECT_EQ(count("CA_CONTATTI", "cod_anagra = '000001'"), 2);

    // A subject that does not exist: the empty-master error, the document left as it was.
    Variant e3, kept("before");
    EXPECT_FALSE(readXml("000404", e3, kept));
    ASSERT_EQ(entryCount(e3), 1);
    EXPECT_EQ(entryValue(e3, 0, 0).asLong(), static_cast<int32_t>(0x80042296));
    EXPECT_EQ(entryText(e3, 0), "Recordset di testata vuoto");
    EXPECT_EQ(vb::CStr(entryValue(e3, 2, 0)), "Export articoli");
    EXPECT_EQ(vb::CStr(kept), "before");
}

TEST_P(XmlEntry, DeleteFromXmlTakesTheKeyFromTheRoot) {
    Variant errori, warning;
    EXPECT_TRUE(deleteXml("<Record operation=\"UpdateInsert\" cod_anagra=\"000001\"/>", errori, warning))
        << (entryCount(errori) ? entryText(errori, 0) : "") << (entryCount(warning) ? entryText(warning, 0) : "");
    for (const char* table : {"CA_ANAGRAFICHE", "CA_ANAGRAFICHE_STO", "CA_CONTATTI", "CA_DELEG_INTRA"})
        EXPECT_EQ(count(table), 0) << table;

    // A text that does not load: False, both lists untouched.
    addSubject("000002");
    Variant e2, w2;
    EXPECT_FALSE(deleteXml("<Record cod_anagra=\"000002\">", e2, w2));
    EXPECT_EQ(entryCount(e2), 0);
    EXPECT_EQ(entryCount(w2), 0);
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 1);
}

TEST_P(XmlEntry, BadDocumentsEndWithAnErrorAndWriteNothing) {
    const std::string hostile = "x'); DELETE FROM CA_ANAGRAFICHE; --";
    struct Case {
        std::string doc;
        bool errorWanted;
    } cases[] = {
        {"<Record operation=\"Insert\"><CA_ANAGRAFICHE>", true},               // does not load
        {"", true},                                                             // nothing at all
        {"<Record operation=\"Insert\"/>", true},                                // no row element
        {"<!-- x --><Record operation=\"Insert\"><CA_ANAGRAFICHE/></Record>", true},  // before the root
        {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Record operation=\"Insert\">"
         "<CA_ANAGRAFICHE><cod_anagra>000900</cod_anagra><des_ragsoc>&e;</des_ragsoc></CA_ANAGRAFICHE></Record>",
         true},
        {subjectDoc("Insert", "000901", std::string(300, 'x')), true},  // wider than its column
        {subjectDoc("Update", hostile, "x"), true},                     // a key that names no subject
    };
    for (const Case& c : cases) {
        Variant errori, warning;
        EXPECT_FALSE(saveXml(c.doc, errori, warning)) << c.doc;
        EXPECT_GE(entryCount(errori), 1) << c.doc;
    }
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 1);
    EXPECT_EQ(ragsoc("000001"), "Rossi");

    // Quotes and SQL in a value are the value: stored as written, nothing else run.
    const std::string name = "O'Brien'); DROP TABLE CA_ANAGRAFICHE; --";
    Variant errori, warning;
    EXPECT_TRUE(saveXml(subjectDoc("Insert", "000902", "O'Brien'); DROP TABLE CA_ANAGRAFICHE; --"), errori, warning));
    EXPECT_EQ(ragsoc("000902"), name);
    EXPECT_EQ(count("CA_ANAGRAFICHE"), 2);
}

TEST_P(XmlEntry, TheAnswerCountsRealWarningsAndTheWordFollowsTheWrite) {
    // A warning of the before-save hook: the stateless save goes on and writes,
    // so the record is reported saved; for a caller whose warnings block, the answer is False.
    PlugInScript::current().actions["PrimaDiSalva"] = HookAction::Warning;
    Variant errori, warning;
    EXPECT_FALSE(saveXml(subjectDoc("Update", "000001", "Verdi"), errori, warning, true));
    EXPECT_EQ(entryCount(errori), 0);
    ASSERT_EQ(entryCount(warning), 2);
    EXPECT_EQ(entryText(warning, 1), " IMPORTATO Anagrafica comune: 000001");
    EXPECT_EQ(ragsoc("000001"), "Verdi");

    Variant e2, w2;
    EXPECT_TRUE(saveXml(subjectDoc("Update", "000001", "Neri"), e2, w2, false));
    EXPECT_EQ(ragsoc("000001"), "Neri");

    // A warning while reading, with blocking warnings: no save, False, no report.
    PlugInScript::current().reset();
    PlugInScript::current().actions["DopoLeggi"] = HookAction::Warning;
    Variant e3, w3;
    EXPECT_FALSE(saveXml(subjectDoc("Update", "000001", "Gialli"), e3, w3, true));
    EXPECT_EQ(entryCount(e3), 0);
    EXPECT_EQ(entryCount(w3), 1);
    EXPECT_EQ(ragsoc("000001"), "Neri");
}

// A subject document with its start and its closed history periods (start, end as yyyy-mm-dd).
std::string historyDoc(const std::string& operation, const std::string& code, const std::string& start,
                       const std::vector<std::pair<std::string, std::string>>& closed) {
    std::string doc = "<Record operation=\"" + operation + "\"><CA_ANAGRAFICHE><cod_anagra>" + code +
                      "</cod_anagra><des_ragsoc>Storia</des_ragsoc><cod_naz>IT</cod_naz><flg_pers_fis>0</flg_pers_fis>"
                      "<dat_iniz_validita>" + start + "</dat_iniz_validita></CA_ANAGRAFICHE>";
    for (const auto& [from, to] : closed)
        doc += "<CA_ANAGRAFICHE_STO><cod_anagra>" + code + "</cod_anagra><dat_iniz_validita>" + from +
               "</dat_iniz_validita><dat_fine_validita>" + to + "</dat_fine_validita></CA_ANAGRAFICHE_STO>";
    return doc + "</Record>";
}

// Closed periods from a document go through the history's chaining: a period
// that cannot fit refuses the document with one entry naming the two periods
// and nothing written; one that fits is chained. Every subject starts as an
// import made it: open from 2021-03-01, one closed period from 2010.
TEST_P(XmlEntry, ClosedPeriodsFromADocumentKeepTheHistoryWhole) {
    using Periods = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::string start;  // the update's subject start
        Periods closed;     // the update's closed periods
        const char* refusal;  // the entry naming the two periods, or none
        Periods history;    // the stored periods after the update, latest end first
    } cases[] = {
        {"a closed period after the open period's start", "2021-03-01", {{"2022-01-01", "2022-12-31"}},
         "Il periodo di validità dal 01/01/2022 al 31/12/2022 si sovrappone al periodo aperto dal 01/03/2021 al "
         "31/12/3000"},
        {"a closed period starting on the open period's key", "2021-03-01", {{"2021-03-01", "2021-06-30"}},
         "Il periodo di validità dal 01/03/2021 al 30/06/2021 prende il posto del periodo aperto dal 01/03/2021 al "
         "31/12/3000: la storia resterebbe senza periodo aperto"},
        {"a closed period reaching into the open period", "2021-03-01", {{"2020-06-01", "2021-05-31"}},
         "Il periodo di validità dal 01/06/2020 al 31/05/2021 si sovrappone al periodo aperto dal 01/03/2021 al "
         "31/12/3000"},
        {"a closed period inside an older one", "2021-03-01", {{"2012-01-01", "2012-12-31"}},
         "Il periodo di validità dal 01/01/2012 al 31/12/2012 non si concatena con il periodo dal 01/01/2010 al "
         "28/02/2021: terminerebbe il 31/12/2009, prima di iniziare"},
        {"an older closed period is chained to the next", "2021-03-01", {{"2005-01-01", "2005-12-31"}}, nullptr,
         {{"2021-03-01", "3000-12-31"}, {"2010-01-01", "2021-02-28"}, {"2005-01-01", "2009-12-31"}}},
        // Another installation's export after the start moved: the period that was open comes closed.
        {"the start moves on and the period that was open comes closed", "2023-01-01", {{"2021-03-01", "2022-12-31"}},
         nullptr, {{"2023-01-01", "3000-12-31"}, {"2021-03-01", "2022-12-31"}, {"2010-01-01", "2021-02-28"}}},
    };
    auto stored = [&](const std::string& code) {
        Periods got;
        auto rows = raw().query("SELECT dat_iniz_validita, dat_fine_validita FROM CA_ANAGRAFICHE_STO WHERE "
                                "cod_anagra = ? ORDER BY dat_fine_validita DESC",
                                std::vector<Variant>{Variant(code)});
        while (rows->next())
            got.emplace_back(vb::Format(Variant(vb::CDate(rows->value(0))), "yyyy-mm-dd"),
                             vb::Format(Variant(vb::CDate(rows->value(1))), "yyyy-mm-dd"));
        return got;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "00097" + std::to_string(&c - cases);
        Variant e0, w0;
        ASSERT_TRUE(saveXml(historyDoc("Insert", code, "2021-03-01", {{"2010-01-01", "2020-12-31"}}), e0, w0))
            << vb::CStr(entryValue(e0, 1, 0));
        const Periods before = stored(code);
        ASSERT_EQ(before, (Periods{{"2021-03-01", "3000-12-31"}, {"2010-01-01", "2021-02-28"}}));
        Variant errori, warning;
        const bool saved = saveXml(historyDoc("Update", code, c.start, c.closed), errori, warning);
        if (c.refusal) {
            EXPECT_FALSE(saved);
            ASSERT_EQ(entryCount(errori), 1);
            EXPECT_EQ(entryText(errori, 0), c.refusal);
            EXPECT_EQ(entryText(warning, entryCount(warning) - 1), " NON IMPORTATO Anagrafica comune: " + code);
            EXPECT_EQ(stored(code), before);
        } else {
            EXPECT_TRUE(saved) << vb::CStr(entryValue(errori, 1, 0));
            EXPECT_EQ(stored(code), c.history);
        }
    }
}

// The outcomes of documents sent inside a transaction the caller owns: a good
// document, then a bad one (a save that fails after its rows are written, a
// delete that leaves a vehicle owned by nobody), then a good one, then the
// caller's commit. The bad one is undone at its own savepoint and answers
// False with its entry; the good ones are stored with the caller's commit.
TEST_P(XmlEntry, InTheCallersTransactionOnlyTheBadDocumentIsUndone) {
    struct Case {
        const char* what;
        HookAction afterSave;  // the bad save's hook; None: the bad document deletes subject 000001
        int32_t error;         // the bad document's first entry: its number, or 0 for the reference refusal
        const char* good;      // the good documents' new subjects, this and the next code
    } cases[] = {
        {"the after-save hook adds an error", HookAction::Error, PlugInScript::kError, "000010"},
        {"the after-save hook raises", HookAction::Raise, PlugInScript::kRaised, "000012"},
        {"a delete leaves a vehicle owning subject gone", HookAction::None, 0, "000014"},
    };
    // A carrier whose vehicle subject 000001 owns, saved as an import saves it.
    grant("COGSVETT", "LMIC");
    Variant carriers(CreateObject("ORVBGAnag.clsCrVettori")), e0, w0;
    ASSERT_TRUE(saveXml(subjectDoc("Insert", "000020", "Trasporti"), e0, w0)) << vb::CStr(entryValue(e0, 1, 0));
    {
        Variant e1, w1;
        std::vector<Variant> a{Variant::byRef(tx_), info_,
                               Variant("<Record operation=\"Insert\"><CO_VETTORI><cod_vettore>000020</cod_vettore>"
                                       "<sig_targa>AA111AA</sig_targa></CO_VETTORI><CO_VETTORI_MEZ><cod_vettore>000020"
                                       "</cod_vettore><sig_targa>BB222BB</sig_targa><cod_propr>000001</cod_propr>"
                                       "</CO_VETTORI_MEZ></Record>"),
                               Variant::byRef(e1), Variant::byRef(w1), Variant(false), Variant(false)};
        ASSERT_TRUE(call(carriers, "SaveFromXml", a).asBool()) << e1.debugString();
    }
    ASSERT_EQ(count("CO_VETTORI_MEZ", "cod_propr = '000001'"), 1);
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugInScript::current().reset();
        const std::string next = "0000" + std::to_string(std::stoi(c.good) + 1);
        int32_t modo = db->ApriCn(tx_, "");
        db->IniziaTransazione(tx_);
        Variant errori, warning;
        EXPECT_TRUE(saveXml(subjectDoc("Insert", c.good, "Buono"), errori, warning));
        EXPECT_EQ(entryCount(errori), 0);
        Variant badErrors, badWarnings;
        if (c.afterSave == HookAction::None) {
            EXPECT_FALSE(deleteXml("<Record cod_anagra=\"000001\"/>", badErrors, badWarnings));
        } else {
            PlugInScript::current().actions["DopoSalva"] = c.afterSave;
            EXPECT_FALSE(saveXml(subjectDoc("Update", "000001", "Cattivo"), badErrors, badWarnings));
            PlugInScript::current().reset();
        }
        ASSERT_GE(entryCount(badErrors), 1);
        if (c.error != 0)
            EXPECT_EQ(entryValue(badErrors, 0, 0).asLong(), c.error);
        else  // the reference's refusal names the row that still holds the subject, with its key, on either engine
            EXPECT_EQ(entryText(badErrors, 0),
                      "Riferimento non valido: la tabella CO_VETTORI_MEZ ha righe che rimandano a un record di "
                      "CA_ANAGRAFICHE che non esiste: la riga CO_VETTORI_MEZ (cod_vettore=000020, sig_targa=BB222BB) "
                      "ha cod_propr=000001");
        Variant nextErrors, nextWarnings;
        EXPECT_TRUE(saveXml(subjectDoc("Insert", next, "Buono"), nextErrors, nextWarnings))
            << vb::CStr(entryValue(nextErrors, 1, 0));
        EXPECT_NO_THROW(db->TerminaTransazione(tx_, true));
        db->ChiudiCn(tx_, modo);
        for (const std::string& code : {std::string(c.good), next}) {
            EXPECT_EQ(ragsoc(code), "Buono") << code;
            EXPECT_EQ(count("CA_ANAGRAFICHE_STO", "cod_anagra = '" + code + "'"), 1);  // its history row
        }
        EXPECT_EQ(ragsoc("000001"), "Rossi");
        EXPECT_EQ(count("CA_CONTATTI", "cod_anagra = '000001'"), 2);
        EXPECT_EQ(count("CO_VETTORI_MEZ", "cod_propr = '000001'"), 1);
    }
}

// A caller in its own transaction gets an engine's refusal as one Italian
// line naming the table and the key, without the engine's words or the
// statement, on either engine; those reach SY_TRACE once the caller's
// transaction has ended, kept by no rollback, and only in the SY_TRACE of
// the database that refused: a transaction on another database that ends
// meanwhile writes nothing of it in its own.
TEST_P(XmlEntry, AnEngineRefusalReachesTheCallerInItalianAndTheTraceWhole) {
    const std::string otherFile = ::testing::TempDir() + "orv-other-" + std::to_string(::getpid()) + ".db";
    struct Gone {
        std::string file;
        ~Gone() {
            for (const char* suffix : {"", "-wal", "-shm"}) std::remove((file + suffix).c_str());
        }
    } gone{otherFile};
    {
        auto other = db::connect("sqlite:" + otherFile, db::Open::Create);
        other->execute(schema::createStatement(schema::table("SY_TRACE"), schema::Engine::SQLite), {});
    }
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    Variant errori, warning;
    EXPECT_FALSE(saveXml(subjectDoc("Insert", "000001", "Doppio"), errori, warning));
    ASSERT_EQ(entryCount(errori), 1);
    const std::string text = entryText(errori, 0);
    EXPECT_EQ(text, "Chiave duplicata: la tabella CA_ANAGRAFICHE ha già una riga con cod_anagra=000001");
    for (const char* engine : {"INSERT", "[SQL", "UNIQUE", "duplicate", "\n"})
        EXPECT_EQ(text.find(engine), std::string::npos) << engine;

    // The same process ends a transaction on another database before the caller's ends.
    Variant otherTx(CreateObject("ORVTransazione.clsTransazione"));
    letProperty(otherTx, "StringaDatabase", Variant("sqlite:" + otherFile));
    int32_t otherModo = db->ApriCn(otherTx, "");
    db->IniziaTransazione(otherTx);
    db->TerminaTransazione(otherTx, true);
    db->ChiudiCn(otherTx, otherModo);
    {
        auto other = db::connect("sqlite:" + otherFile);
        auto rows = other->query("SELECT COUNT(*) FROM SY_TRACE", {});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(vb::CLng(rows->value(0)), 0);
    }

    db->TerminaTransazione(tx_, false);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("SY_TRACE", "des_trace LIKE 'Chiave duplicata%INSERT INTO CA_ANAGRAFICHE%'"), 1);
    EXPECT_EQ(ragsoc("000001"), "Rossi");
}

// A specializer whose before-save hook raises.
class RaisingSpecializer : public DispatchObject<RaisingSpecializer, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<RaisingSpecializer>("RaisingSpecializer", "", guid("{3E0F5C2B-8A14-4D6F-9B27-C51A0E8D7F36}"),
                                        guid("{7A2D9E41-6B3C-4F05-8E1A-D4C72B90F658}"))
                .method("PrimaDiSalvaSdk", {}, VarType::Empty,
                        [](RaisingSpecializer&, CallArgs&) -> Variant {
                            throw ComError(kRule, "refused by the caller's hook", "TestSpecializer");
                        })
                .build();
        return info;
    }
};

TEST_P(XmlEntry, StatelessSaveReportsAHookErrorAndAppendsTheCheck) {
    Variant errori, warning, specializer = Variant::nothing();
    std::vector<Variant> r{Variant::byRef(tx_), keys("000001"), info_, Variant::byRef(specializer), Variant::byRef(errori),
                           Variant::byRef(warning), Variant(true), Variant(false)};
    Variant array = call(obj_, "ICorrelationSdk_Leggi", r);
    ASSERT_EQ(entryCount(errori), 0);
    ASSERT_TRUE(specializer.isObject());
    rs(array, 0)->Fields(Variant("des_ragsoc")).setValue(Variant("Cambiato"));

    auto save = [&](Variant& specializer, Variant& e, Variant& w) {
        std::vector<Variant> a{Variant::byRef(tx_), Variant::byRef(array), Variant::byRef(specializer),
                               Variant(false),      Variant(int32_t{8175}), Variant::byRef(e),
                               Variant::byRef(w),   Variant::nothing(),     info_,
                               Variant(true)};
        return call(obj_, "ICorrelationSdk_Salva", a);
    };

    // The hook raises: its error and the " NON IMPORTATO " report, nothing written.
    Variant raising(make<RaisingSpecializer>());
    Variant e1, w1;
    save(raising, e1, w1);
    ASSERT_EQ(entryCount(e1), 1);
    EXPECT_EQ(entryValue(e1, 0, 0).asLong(), kRule);
    ASSERT_EQ(entryCount(w1), 1);
    EXPECT_EQ(entryText(w1, 0), " NON IMPORTATO Anagrafica comune: 000001");
    EXPECT_EQ(ragsoc("000001"), "Rossi");

    // The check's errors join the caller's earlier entries.
    addRule("CA_ANAGRAFICHE", "des_ragsoc", "des_ragsoc = 'Cambiato'", kRule);
    Variant e2, w2;
    Ref<IclsUtilitaAppMTS> util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
    util->AggiungiErrore(e2, 42, "earlier", "caller", "", Variant(true), Variant(int32_t{0}));
    save(specializer, e2, w2);
    ASSERT_GE(entryCount(e2), 2);
    EXPECT_EQ(entryValue(e2, 0, 0).asLong(), 42);
    EXPECT_EQ(entryValue(e2, 0, 1).asLong(), kRule);
    EXPECT_EQ(entryText(w2, entryCount(w2) - 1), " NON IMPORTATO Anagrafica comune: 000001");
    EXPECT_EQ(ragsoc("000001"), "Rossi");
}

TEST_P(XmlEntry, TheTypedInterfacesReachTheSameEntryPoints) {
    auto xml = obj_.asObject<framework::ICorrelationXml>();
    auto sdk = obj_.asObject<framework::ICorrelationSdk>();
    ASSERT_TRUE(xml && sdk);

    // SDK Nuovo hands out a new record and its specializer; SDK Salva saves it with one report entry.
    Variant errori, warning, specializer = Variant::nothing();
    Variant array = sdk->Nuovo(tx_, info_, specializer, errori, warning, true, false);
    ASSERT_EQ(entryCount(errori), 0);
    ASSERT_TRUE(specializer.holdsObject());
    auto master = rs(array, 0);
    ASSERT_TRUE(master);
    for (auto [column, value] : {std::pair{"cod_anagra", "000555"}, {"des_ragsoc", "Tipizzata"}, {"cod_naz", "IT"},
                                 {"flg_pers_fis", "0"}})
        master->Fields(Variant(column)).setValue(Variant(value));
    Variant result = sdk->Salva(tx_, array, specializer, false, 8175, errori, warning, Variant::nothing(), info_, true);
    EXPECT_EQ(entryCount(errori), 0) << (entryCount(errori) ? entryText(errori, 0) : "");
    ASSERT_EQ(entryCount(warning), 1);
    EXPECT_EQ(entryText(warning, 0), " IMPORTATO Anagrafica comune: 000555");
    EXPECT_EQ(ragsoc("000555"), "Tipizzata");
    // 8175 holds saRequery: the result is the record as saved.
    ASSERT_TRUE(rs(result, 0));
    EXPECT_EQ(vb::textOf(rs(result, 0)->Fields(Variant("cod_anagra")).Value()), "000555");

    std::string document = "unchanged";
    Variant chiavi = keys("000555"), e2, w2;
    EXPECT_TRUE(xml->ReadToXml(tx_, info_, chiavi, e2, w2, false, true, document));
    EXPECT_NE(document.find("Tipizzata"), std::string::npos) << document;
    Variant e3, w3;
    EXPECT_TRUE(xml->DeleteFromXml(tx_, info_, "<Record cod_anagra=\"000555\"/>", e3, w3, false, true));
    EXPECT_EQ(ragsoc("000555"), "");
}

// In process a parsed document takes the road the text takes: the same
// answer, the same entries, also for a document whose load failed.
TEST_P(XmlEntry, AParsedDocumentIsSavedAsItsTextIs) {
    auto xml = obj_.asObject<framework::ICorrelationXml>();
    ASSERT_TRUE(xml);
    const std::string docs[] = {
        subjectDoc("Update", "000001", "Bianchi"),
        "<Record operation=\"Insert\"><CA_ANAGRAFICHE>",  // does not load
        "<Record operation=\"Insert\"/>",                 // no row element
        subjectDoc("Update", "000999", "x"),              // a key that names no subject
    };
    auto entries = [](const Variant& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < entryCount(list); ++i)
            out.push_back(vb::CStr(entryValue(list, 0, i)) + " " + entryText(list, i));
        return out;
    };
    for (const std::string& doc : docs) {
        Variant e1, w1, e2, w2;
        const bool byText = saveXml(doc, e1, w1);
        Ref<xml::DomDocument> parsed = xml::DomDocument::create();
        parsed->loadXML(doc, xml::kRecordDocumentLimits);
        const bool byDocument = xml->SaveFromXmlDocument(tx_, info_, *parsed, e2, w2, false, true);
        EXPECT_EQ(byText, byDocument) << doc;
        EXPECT_EQ(entries(e1), entries(e2)) << doc;
        EXPECT_EQ(entries(w1), entries(w2)) << doc;
        EXPECT_EQ(entries(e1).empty(), byText) << doc;
    }
    EXPECT_EQ(ragsoc("000001"), "Bianchi");
    Variant e3, w3;
    Ref<xml::DomDocument> key = xml::DomDocument::create();
    ASSERT_TRUE(key->loadXML("<Record cod_anagra=\"000001\"/>"));
    EXPECT_TRUE(xml->DeleteFromXmlDocument(tx_, info_, *key, e3, w3, false, true));
    EXPECT_EQ(ragsoc("000001"), "");
}

// A specializer whose hook lets the save go on but that has no bag to give.
class BaglessSpecializer : public DispatchObject<BaglessSpecializer, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<BaglessSpecializer>("BaglessSpecializer", "", guid("{C2E71B05-94D3-4A8F-B6E0-3F58D1A2C947}"),
                                        guid("{1F6A3D92-B05E-4C71-8D24-E9A07C3B5F18}"))
                .method("PrimaDiSalvaSdk", {}, VarType::Empty, [](BaglessSpecializer&, CallArgs&) { return Variant(); })
                .build();
        return info;
    }
};

TEST_P(XmlEntry, EveryEntryPointClosesTheConnectionItOpenedOnEveryWayOut) {
    auto openLevel = [&] { return tx_.asObject<db::ITransactionState>()->state().openLevel; };
    Variant errori, warning;
    ASSERT_TRUE(saveXml(subjectDoc("Update", "000001", "Verdi"), errori, warning));
    EXPECT_EQ(openLevel(), 0);
    Variant e1, d1;
    ASSERT_TRUE(readXml("000001", e1, d1));
    EXPECT_EQ(openLevel(), 0);

    // The stateless save raises after its Init (the specializer has no bag): the error reaches
    // the caller, the connection is closed and the next call works as the first did.
    Variant specializer = Variant::nothing(), e2, w2;
    std::vector<Variant> r{Variant::byRef(tx_), keys("000001"), info_, Variant::byRef(specializer), Variant::byRef(e2),
                           Variant::byRef(w2), Variant(true), Variant(false)};
    Variant array = call(obj_, "ICorrelationSdk_Leggi", r);
    EXPECT_EQ(openLevel(), 0);
    Variant bagless(make<BaglessSpecializer>());
    std::vector<Variant> a{Variant::byRef(tx_), Variant::byRef(array), Variant::byRef(bagless), Variant(false),
                           Variant(int32_t{8175}), Variant::byRef(e2), Variant::byRef(w2), Variant::nothing(),
                           info_, Variant(true)};
    EXPECT_THROW(call(obj_, "ICorrelationSdk_Salva", a), ComError);
    EXPECT_EQ(openLevel(), 0);
    Variant e3, w3;
    EXPECT_TRUE(saveXml(subjectDoc("Update", "000001", "Neri"), e3, w3));
    EXPECT_EQ(ragsoc("000001"), "Neri");
    EXPECT_EQ(openLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, XmlEntry, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
