// The customer/supplier delete, the XML entry points and the e-invoicing
// queries on both engines, through the library loaded by ProgID: every table
// of the record deleted as one (the subject kept), a refused delete handing
// the caller its record back through the public member, the accounting
// module's hook first, the export and delete as XML, the filter keys and the
// flow of a customer at a date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/correlation/xml_entry_points.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"
#include "tests/masterdata/customers/customer_fixture.h"

namespace orv::test {
namespace {

class CustomerDelete : public CustomerTest {
protected:
    static constexpr const char* kTables[] = {"CO_CLIFOR",      "CO_CLIFOR_PIACONT", "CO_CLIFOR_SALDI_V",
                                              "CO_CLIFOR_ESER", "CO_CLIFOR_PROG",    "CO_DICH_INT",
                                              "CO_CLIFOR_BANCHE"};
    int64_t recordRows(const std::string& code) {
        int64_t n = 0;
        for (const char* t : kTables) n += count(t, "cod_clifor = '" + code + "'");
        return n;
    }
    // The public Cancella with the seven recordsets of `array`; the arguments afterwards.
    // The public Cancella with the seven recordsets of `array`; the recordset arguments afterwards.
    std::vector<Variant> publicDelete(const Variant& array, Variant& errori, bool bloccanti = true) {
        std::vector<Variant> recordsets(8);
        for (int32_t i = 0; i < 7; ++i) recordsets[i + 1] = Variant(rs(array, i));
        Variant warning;
        std::vector<Variant> args{Variant::byRef(tx_)};
        for (int32_t i = 1; i <= 7; ++i) args.push_back(Variant::byRef(recordsets[i]));
        args.insert(args.end(), {Variant(false), Variant::byRef(errori), Variant::byRef(warning), info_,
                                 Variant(bloccanti), Variant::byRef(bag_)});
        activated([&] { callByName(obj_, "Cancella", InvokeKind::Method, args); });
        return recordsets;
    }
};

TEST_P(CustomerDelete, EveryTableOfTheRecordGoesAndTheSubjectStays) {
    addCustomer("000001");
    addCustomer("000002");
    Variant errori;
    Variant array = readCustomer("000001", errori);
    ASSERT_EQ(recordRows("000001"), 8);
    publicDelete(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(recordRows("000001"), 0) << "the main-bank row too";
    EXPECT_EQ(recordRows("000002"), 8);
    EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = '000001'"), 1);
    EXPECT_EQ(customerVotes().back(), "SetComplete");
}

TEST_P(CustomerDelete, AFailedDeleteHandsTheRecordBackThroughThePublicMember) {
    addCustomer("000001");
    Variant errori;
    Variant array = readCustomer("000001", errori);
    // An error the caller's list already holds stops the delete before any table.
    CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS")
        ->AggiungiErrore(errori, 1, "prima", "test", "", Variant(true), Variant(int32_t{0}));
    std::vector<Variant> args = publicDelete(array, errori);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(recordRows("000001"), 8);
    EXPECT_EQ(customerVotes().back(), "SetAbort");
    // The arguments now hold the copies, whose rows are not marked deleted.
    for (int32_t i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(args[i].holdsObject());
        Ref<ado::Recordset> back = args[i].asObject<ado::Recordset>();
        EXPECT_NE(back.get(), rs(array, i - 1).get());
        back->setFilter(ado::adFilterNone);
        for (back->MoveFirst(); !back->Eof(); back->MoveNext()) EXPECT_NE(back->Status(), 4);
    }
}

TEST_P(CustomerDelete, TheAccountingModuleHearsOfTheDeleteFirst) {
    addCustomer("000001");
    letProperty(info_, "ModuliAttivi", Variant("COGES"));
    Variant errori;
    Variant array = readCustomer("000001", errori);
    publicDelete(array, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("SY_TRACE", "des_trace = 'clsCoGesCliFor.AllineaPrimaCancella C 000001 3'"), 1);
    EXPECT_EQ(recordRows("000001"), 0);
}

TEST_P(CustomerDelete, TheRecordGoesToXmlAndIsDeletedByTheKeyOfTheRoot) {
    addCustomer("000001");
    auto xml = obj_.asObject<masterdata::ICorrelationXml>();
    ASSERT_TRUE(xml);
    Variant errori, warning;
    std::string doc;
    Variant key = clifor("000001");
    EXPECT_TRUE(xml->ReadToXml(tx_, info_, key, errori, warning, false, true, doc));
    EXPECT_NE(doc.find("CO_CLIFOR_BANCHE"), std::string::npos);
    EXPECT_NE(doc.find("000001"), std::string::npos);
    Variant missing = clifor("999999");
    std::string none;
    EXPECT_FALSE(xml->ReadToXml(tx_, info_, missing, errori, warning, false, true, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(vb::CStr(entryValue(errori, 1, 0)), "Recordset di testata vuoto");

    errori = Variant();
    // The delete names the record on its root element.
    const std::string del = "<Record ind_clifor=\"C\" cod_clifor=\"000001\"><ind_clifor>C</ind_clifor>"
                            "<cod_clifor>000001</cod_clifor></Record>";
    EXPECT_TRUE(xml->DeleteFromXml(tx_, info_, del, errori, warning, false, true))
        << (entryCount(errori) ? vb::CStr(entryValue(errori, 1, 0)) : "");
    EXPECT_EQ(recordRows("000001"), 0);
    EXPECT_FALSE(xml->DeleteFromXml(tx_, info_, "<Record", errori, warning, false, true));
}

TEST_P(CustomerDelete, FilterKeysByTable) {
    struct Case {
        const char* table;
        const char* columns;
        const char* types;
    } cases[] = {
        {"CO_CLIFOR", "ind_clifor cod_clifor", "C V"},
        {"CO_CLIFOR_SALDI_V", "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta",
         "C V V V I V V"},
        {"CO_CLIFOR_ESER", "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese", "C V V I I I"},
        {"CO_DICH_INT", "", ""},
        {"CO_CLIFOR_BANCHE", "", ""},
        {"co_clifor", "", ""},
    };
    auto joined = [](const Variant& v) {
        std::string out;
        const SafeArray& a = v.deref().asArray();
        if (a.allocated())
            for (int32_t i = a.lbound(); i <= a.ubound(); ++i) out += (out.empty() ? "" : " ") + vb::CStr(a.at(i));
        return out;
    };
    for (const Case& c : cases) {
        Variant columns, types;
        std::vector<Variant> args{Variant(c.table), Variant::byRef(columns), Variant::byRef(types)};
        callByName(obj_, "CampiPerFiltroDettagliDocumento", InvokeKind::Method, args);
        EXPECT_EQ(joined(columns), c.columns) << c.table;
        EXPECT_EQ(joined(types), c.types) << c.table;
    }
}

TEST_P(CustomerDelete, TheInvoicingFlowOfACustomerAtADate) {
    const Variant day = Variant(vb::DateSerial(2024, 6, 1));
    struct Case {
        const char* what;
        const char* kind;
        Variant ipa, fe, hub, b2b;
        const char* flow;
    } cases[] = {
        {"public administration from no date", "C", Variant("UFX1"), Variant(Null{}), Variant(Null{}), Variant(Null{}),
         "PA"},
        {"public administration from the day", "C", Variant("UFX1"), day, Variant(Null{}), Variant(Null{}), "PA"},
        {"public administration from the next day", "C", Variant("UFX1"), Variant(vb::DateSerial(2024, 6, 2)),
         Variant("1"), Variant(Null{}), ""},
        {"business to business", "C", Variant(Null{}), Variant(Null{}), Variant("1"), day, "B2B"},
        {"no flow", "C", Variant(Null{}), Variant(Null{}), Variant(Null{}), Variant(Null{}), ""},
        {"a supplier is no customer", "F", Variant("UFX1"), Variant(Null{}), Variant(Null{}), Variant(Null{}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM CO_CLIFOR");
        exec("INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor, cod_ipa, dat_ini_fe, ind_mod_invio_hub, "
                      "dat_ini_b2b, prg_net) VALUES (?, '000001', ?, ?, ?, ?, 1)",
                      std::vector<Variant>{Variant(c.kind), c.ipa, c.fe, c.hub, c.b2b});
        Variant flow;
        std::vector<Variant> args{Variant::byRef(tx_), Variant("000001"), day, Variant::byRef(flow)};
        const Variant found = callByName(obj_, "ClienteFE", InvokeKind::Method, args);
        EXPECT_EQ(vb::CStr(flow), c.flow);
        EXPECT_EQ(found.asBool(), *c.flow != 0);
        std::vector<Variant> pa{Variant::byRef(tx_), Variant("000001"), day};
        EXPECT_EQ(callByName(obj_, "ClienteFatturaPA", InvokeKind::Method, pa).asBool(), std::string(c.flow) == "PA");
    }
}

// The risk figures for a caller that holds only descriptions of its connection
// and a token of its open transaction: they see what that transaction wrote,
// and neither the binding nor the connection outlives the call.
TEST_P(CustomerDelete, TheRiskFiguresOfACustomerFromTheDescriptionsOfTheCallersContext) {
    const std::string connection =
        "<Connessione><StringaDatabase>" + setting() + "</StringaDatabase>"
        "<InfoSystemDaTransazione>1</InfoSystemDaTransazione></Connessione>";
    exec("INSERT INTO CO_CLIFOR_PROG (ind_clifor, cod_clifor, num_insoluti, val_insoluti, val_ordini, prg_net) "
         "VALUES ('C', '000001', 2, 150, 50, 1)");
    auto risk = [&](const std::string& token, const char* code) {
        Variant rischio, scaduto, insoluti, numero;
        std::vector<Variant> args{Variant(connection), Variant(""), Variant(token), Variant("A1"),
                                  Variant(int32_t{2024}), Variant(code), Variant(vb::DateSerial(2024, 6, 1)),
                                  Variant::byRef(rischio), Variant::byRef(scaduto), Variant::byRef(insoluti),
                                  Variant::byRef(numero)};
        callByName(obj_, "InfoRischioContropWeb", InvokeKind::Method, args);
        return std::vector<double>{vb::CDbl(rischio), vb::CDbl(scaduto), vb::CDbl(insoluti), vb::CDbl(numero)};
    };
    EXPECT_EQ(risk("   ", "000001"), (std::vector<double>{200, 0, 150, 2})) << "a blank token binds nothing";
    EXPECT_EQ(risk("", "000002"), (std::vector<double>{0, 0, 0, 0}));

    // A row the caller's open transaction wrote is seen through its token.
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    db->EseguiSQL(tx_, "INSERT INTO CO_CLIFOR_PROG (ind_clifor, cod_clifor, num_insoluti, val_insoluti, prg_net) "
                       "VALUES ('C', '000003', 1, 10, 1)", Variant::missing());
    EXPECT_EQ(risk(vb::CStr(getProperty(tx_, "Token")), "000003"), (std::vector<double>{10, 0, 10, 1}));
    db->TerminaTransazione(tx_, false);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("CO_CLIFOR_PROG", "cod_clifor = '000003'"), 0);

    // A description that names no database is refused before anything is opened.
    std::vector<Variant> bad{Variant("<Connessione/>"), Variant(""), Variant(""), Variant("A1"), Variant(int32_t{2024}),
                             Variant("000001"), Variant(vb::DateSerial(2024, 6, 1)), Variant(), Variant(), Variant(),
                             Variant()};
    EXPECT_THROW(callByName(obj_, "InfoRischioContropWeb", InvokeKind::Method, bad), ComError);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerDelete, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
