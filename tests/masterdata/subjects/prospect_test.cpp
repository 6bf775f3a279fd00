// The subject correlation and the CRM prospect on both engines: a subject save
// with the CRM on writes the subject into its linked prospect (a new GUID and
// prospect when there is none, the mapped columns, the others kept), nothing
// with the CRM off, a failing prospect step rolls the save back; a subject
// updated from its prospect; a subject created from a prospect, its code
// handed back and the prospect's contacts moved to it; and the failure paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "suite/interfaces/business_object.h"
#include "suite/interfaces/database_service.h"
#include "tests/framework/correlation/correlation_fixture.h"
#include "tests/support/error_numbers.h"

namespace orv::test {
namespace {

constexpr int32_t k8175 = 8175;
constexpr int32_t kCodiceInUso = static_cast<int32_t>(0x800407DC);
constexpr const char* kZero = "{00000000-0000-0000-0000-000000000000}";
constexpr const char* kProspectGuid = "{11111111-2222-3333-4444-555555555555}";

class Prospect : public SubjectTest {
protected:
    void SetUp() override {
        SubjectTest::SetUp();
        if (HasFatalFailure()) return;
        raw().execute(
            "UPDATE CA_ANAGRAFICHE SET des_email1 = 'old@x.it', des_email2 = 'second@x.it', sig_tel_res = '011', "
            "sig_tel2_res = '013', des_campo_libero3 = 'libero', cod_utente_mod = 'anna', des_indir_res = 'Via Po 1'",
            {});
    }
    std::string column(const std::string& table, const std::string& col, const std::string& where) {
        return vb::textOf(scalar("SELECT " + col + " FROM " + table + " WHERE " + where));
    }
    Variant bagWith(std::vector<std::pair<const char*, Variant>> values) {
        Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
        for (auto& [k, v] : values) {
            std::vector<Variant> put{Variant(k), v};
            call(bag, "ImpostaValore", put);
        }
        return bag;
    }
    // A save of subject 000001 after `change`, under an activation.
    void saveSubject(Variant bag, const std::function<void(const Ref<ado::Recordset>&)>& change, Variant& errori) {
        bag_ = bag;
        Variant e0;
        Variant array = read("000001", e0);
        ASSERT_EQ(entryCount(e0), 0);
        change(rs(array, 0));
        complus::ActivationScope scope(obj_.asUnknown());
        Variant warning, gestVal = Variant::nothing();
        scope.run([&] { corr_->Salva(tx_, array, false, k8175, errori, warning, gestVal, info_, true, bag_); });
        bag_ = Variant::nothing();
    }
    // A late-bound call of the subject correlation, as the CRM components make it, under an activation.
    void callMember(const char* name, std::vector<Variant>& args) {
        complus::ActivationScope scope(obj_.asUnknown());
        scope.run([&] { call(obj_, name, args); });
    }
    Ref<ado::Recordset> open(const std::string& sql) {
        return CreateObjectAs<IclsDB>("ORVDB.clsDB")->ApriRecordset(tx_, sql, Variant::missing());
    }
    static void set(const Ref<ado::Recordset>& r, const char* c, Variant v) { r->Fields(Variant(c)).setValue(v); }
    static std::string lastVote() {
        auto v = votes();
        return v.empty() ? std::string() : v.back();
    }
};

// ---- subject save to prospect ----

TEST_P(Prospect, SubjectSaveWritesTheLinkedProspect) {
    struct Case {
        const char* what;
        Variant guid;        // the subject's guid_prospect before the save
        bool storedProspect; // a CA_PROSPECT row with kProspectGuid exists
        std::vector<std::pair<const char*, Variant>> bag;
        bool aligned;        // the prospect takes the subject
        bool newGuid;        // the subject gets a new GUID
    } cases[] = {
        {"no GUID: a new one, a new prospect", Variant(Null{}), false, {{"Par_GestCRM", Variant("1")}}, true, true},
        {"the zero GUID counts as none", Variant(kZero), false, {{"Par_GestCRM", Variant("1")}}, true, true},
        {"a GUID whose prospect was removed: a new prospect with it", Variant(kProspectGuid), false,
         {{"Par_GestCRM", Variant("1")}, {"Par_AggiornaCA_PROSPECT", Variant(true)}}, true, false},
        {"an existing prospect takes the mapped columns", Variant(kProspectGuid), true,
         {{"Par_GestCRM", Variant("1")}}, true, false},
        {"CRM off", Variant(Null{}), false, {{"Par_GestCRM", Variant("0")}}, false, false},
        {"no CRM key", Variant(kProspectGuid), true, {}, false, false},
        {"CRM on, prospect update off", Variant(kProspectGuid), true,
         {{"Par_GestCRM", Variant("1")}, {"Par_AggiornaCA_PROSPECT", Variant(false)}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CA_PROSPECT", {});
        raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = ?, des_ragsoc = 'Rossi'", std::vector<Variant>{c.guid});
        if (c.storedProspect)
            raw().execute(
                "INSERT INTO CA_PROSPECT (guid_prospect, cod_anagra, des_ragsoc, des_email2, flg_sede, "
                "guid_prospect_sede, des_note) VALUES (?, '000001', 'Vecchio', 'p2@x.it', '1', ?, 'nota')",
                std::vector<Variant>{Variant(kProspectGuid), Variant(kZero)});
        obj_ = newCorrelation();
        corr_ = typed(obj_);
        Variant errori;
        saveSubject(bagWith(c.bag), [](const Ref<ado::Recordset>& s) {
            set(s, "des_ragsoc", Variant("Rossi Nuovo"));
            set(s, "des_note", Variant(Null{}));
        }, errori);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_ragsoc", "1 = 1"), "Rossi Nuovo");
        const std::string guid = column("CA_ANAGRAFICHE", "guid_prospect", "1 = 1");
        if (!c.aligned) {
            EXPECT_EQ(guid, vb::textOf(c.guid));
            EXPECT_EQ(count("CA_PROSPECT"), c.storedProspect ? 1 : 0);
            if (c.storedProspect) {
                EXPECT_EQ(column("CA_PROSPECT", "des_ragsoc", "1 = 1"), "Vecchio");
            }
            continue;
        }
        if (c.newGuid) {
            EXPECT_EQ(guid.size(), 38u);
            EXPECT_NE(guid, kZero);
        } else {
            EXPECT_EQ(guid, kProspectGuid);
        }
        // The subject row was written again with its new GUID: the contacts take it too.
        EXPECT_EQ(count("CA_CONTATTI", "guid_prospect = '" + guid + "'"), 2);
        ASSERT_EQ(count("CA_PROSPECT"), 1);
        const std::string where = "guid_prospect = '" + guid + "'";
        EXPECT_EQ(count("CA_PROSPECT", where), 1);
        for (const char* col : {"cod_anagra", "des_ragsoc", "des_email1", "des_email2", "sig_tel_res", "sig_tel2_res",
                                "des_indir_res", "des_campo_libero3", "cod_utente_mod", "cod_naz_res"})
            EXPECT_EQ(column("CA_PROSPECT", col, where), column("CA_ANAGRAFICHE", col, "1 = 1")) << col;
        EXPECT_EQ(column("CA_PROSPECT", "des_ragsoc", where), "Rossi Nuovo");
        EXPECT_EQ(count("CA_PROSPECT", where + " AND des_note IS NULL"), 1);  // a Null copied as Null
        if (c.storedProspect) {  // the prospect's own columns stay as they were
            EXPECT_EQ(column("CA_PROSPECT", "flg_sede", where), "1");
            EXPECT_EQ(column("CA_PROSPECT", "guid_prospect_sede", where), kZero);
        }
    }
}

TEST_P(Prospect, AFailingProspectStepRollsTheSubjectSaveBack) {
    raw().execute("DROP TABLE CA_PROSPECT", {});
    Variant errori;
    saveSubject(bagWith({{"Par_GestCRM", Variant("1")}}),
                [](const Ref<ado::Recordset>& s) { set(s, "des_ragsoc", Variant("Rossi Nuovo")); }, errori);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(column("CA_ANAGRAFICHE", "des_ragsoc", "1 = 1"), "Rossi");
    EXPECT_EQ(count("CA_ANAGRAFICHE", "guid_prospect IS NULL"), 1);
    EXPECT_EQ(lastVote(), "SetAbort");
}

// ---- prospect to subject ----

class ProspectToSubject : public Prospect {
protected:
    void SetUp() override {
        Prospect::SetUp();
        if (HasFatalFailure()) return;
        raw().execute("UPDATE CA_ANAGRAFICHE SET guid_prospect = ?", std::vector<Variant>{Variant(kProspectGuid)});
        raw().execute(
            "INSERT INTO CA_PROSPECT (guid_prospect, cod_anagra, des_ragsoc, sig_tel_res, sig_tel2_res, des_email1, "
            "des_email2, flg_privacy, des_indir_res) VALUES (?, '000001', 'Nome CRM', '099', '098', 'new@x.it', "
            "'crm2@x.it', '1', 'Via CRM')",
            std::vector<Variant>{Variant(kProspectGuid)});
    }
    // The prospect row as the CRM component holds it.
    Ref<ado::Recordset> prospect() {
        Variant noBag = Variant::nothing();
        return CreateObjectAs<IBusinessObject>("ORVBGCrm.clsBtCA_PROSPECT")
            ->LeggiRecordPerChiave(tx_, keys(kProspectGuid), info_, "", noBag);
    }
    void update(const Ref<ado::Recordset>& p, Variant& errori, bool attiva = false) {
        Variant warning, pv(p);
        std::vector<Variant> args{Variant::byRef(tx_),     info_,  Variant::nothing(), Variant(int32_t{0}),
                                  Variant::byRef(pv),      Variant::byRef(errori), Variant::byRef(warning),
                                  Variant(attiva)};
        callMember("AggiornaCA_ANAGRAFICHECollegatoAProsp", args);
    }
};

TEST_P(ProspectToSubject, TheSubjectTakesTheProspectsContactData) {
    Ref<ado::Recordset> p = prospect();
    set(p, "des_campo_libero3", Variant(Null{}));
    Variant errori;
    update(p, errori);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    const char* w = "cod_anagra = '000001'";
    EXPECT_EQ(column("CA_ANAGRAFICHE", "sig_tel_res", w), "099");
    EXPECT_EQ(column("CA_ANAGRAFICHE", "des_email1", w), "new@x.it");
    EXPECT_EQ(column("CA_ANAGRAFICHE", "flg_privacy", w), "1");
    EXPECT_EQ(count("CA_ANAGRAFICHE", "des_campo_libero3 IS NULL"), 1);
    // Not mapped: the subject keeps its own.
    EXPECT_EQ(column("CA_ANAGRAFICHE", "sig_tel2_res", w), "013");
    EXPECT_EQ(column("CA_ANAGRAFICHE", "des_email2", w), "second@x.it");
    EXPECT_EQ(column("CA_ANAGRAFICHE", "des_ragsoc", w), "Rossi");
    EXPECT_EQ(column("CA_ANAGRAFICHE", "des_indir_res", w), "Via Po 1");
    // The prospect it came from is not overwritten with the subject's values.
    EXPECT_EQ(column("CA_PROSPECT", "des_ragsoc", "1 = 1"), "Nome CRM");
    EXPECT_EQ(vb::textOf(p->Fields(Variant("cod_anagra")).Value()), "000001");
    EXPECT_EQ(lastVote(), "SetComplete");
}

TEST_P(ProspectToSubject, FailuresAreEntriesAndNothingIsSaved) {
    struct Case {
        const char* what;
        Variant code;       // the prospect row's cod_anagra
        const char* rights; // the test user's rights
        bool rule;          // a validation rule refuses the subject
        int32_t number;     // the one entry's number
    } cases[] = {
        {"a Null subject code is invalid use of Null", Variant(Null{}), "LMIC", false, 94},
        {"a code naming no subject: no current row", Variant("999999"), "LMIC", false, 3021},
        {"no read right", Variant("000001"), "MIC", false, kNoRead},
        {"the save refused by validation", Variant("000001"), "LMIC", true, kRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grant("CAGSANAG", c.rights);
        raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE", {});
        if (c.rule) addRule("CA_ANAGRAFICHE", "sig_tel_res", "sig_tel_res = '099'", kRule);
        obj_ = newCorrelation();
        complus::clearVoteLog();
        Ref<ado::Recordset> p = prospect();
        set(p, "cod_anagra", c.code);
        Variant errori;
        update(p, errori);
        ASSERT_EQ(entryCount(errori), 1);
        EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), c.number);
        if (c.number == 94 || c.number == 3021) {  // the failure's own text
            EXPECT_FALSE(vb::textOf(entryValue(errori, 1, 0)).empty());
        }
        EXPECT_EQ(column("CA_ANAGRAFICHE", "sig_tel_res", "1 = 1"), "011");
        EXPECT_EQ(lastVote(), "SetAbort");
    }
}

TEST_P(ProspectToSubject, UnderTheCallersTransactionARefusalIsLeftToTheCaller) {
    addRule("CA_ANAGRAFICHE", "sig_tel_res", "sig_tel_res = '099'", kRule);
    Ref<IclsDB> db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    db->EseguiSQL(tx_, "UPDATE CA_ANAGRAFICHE SET des_note = 'caller'", Variant::missing());
    Variant errori;
    update(prospect(), errori, true);
    EXPECT_EQ(entryCount(errori), 1);
    EXPECT_EQ(lastVote(), "SetComplete");
    // The caller's own write is still in its open transaction: nothing was rolled back.
    EXPECT_EQ(vb::textOf(db->ApriRecordset(tx_, "SELECT des_note FROM CA_ANAGRAFICHE", Variant::missing())
                       ->Fields(Variant("des_note"))
                       .Value()),
              "caller");
    db->TerminaTransazione(tx_, true);
    db->ChiudiCn(tx_, modo);
}

// ---- subject from a prospect ----

class SubjectFromProspect : public Prospect {
protected:
    void SetUp() override {
        Prospect::SetUp();
        if (HasFatalFailure()) return;
        raw().execute(
            "INSERT INTO CA_PROGNUM (cod_prognum, cod_campo, num_ultimo) VALUES ('CA_ANAGRAFICHE', 'cod_anagra', 1)",
            {});
        // The prospect's contacts: one of the prospect, one of a site of it, one of another prospect.
        raw().execute(
            "INSERT INTO CA_CONTATTI (guid_contatto, guid_prospect, guid_prospect_sede, cdn_sede, des_cogn, prg_net) "
            "VALUES ('{C0000000-0000-0000-0000-000000000001}', ?, NULL, NULL, 'Uno', 1), "
            "('{C0000000-0000-0000-0000-000000000002}', NULL, ?, 7, 'Due', 1), "
            "('{C0000000-0000-0000-0000-000000000003}', '{99999999-0000-0000-0000-000000000000}', NULL, NULL, "
            "'Tre', 1)",
            std::vector<Variant>{Variant(kProspectGuid), Variant(kProspectGuid)});
    }
    // The incoming row: subject columns and, unless left out, cod_clifor_default.
    Ref<ado::Recordset> incoming(const Variant& code, const Variant& guid, bool withDefaultClifor = true) {
        Ref<ado::Recordset> r = open(
            std::string("SELECT CA_ANAGRAFICHE.*") + (withDefaultClifor ? ", CO_CLIFOR.cod_clifor AS cod_clifor_default" : "") +
            " FROM CA_ANAGRAFICHE LEFT OUTER JOIN CO_CLIFOR ON (CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE.cod_anagra) "
            "WHERE 1 = 2");
        r->AddNew();
        set(r, "cod_anagra", code);
        set(r, "guid_prospect", guid);
        set(r, "des_ragsoc", Variant("Da Prospect"));
        set(r, "des_indir_res", Variant("Via Roma 2"));
        set(r, "sig_tel_res", Variant("055"));
        set(r, "cod_naz_res", Variant("IT"));
        set(r, "des_indir_fis", Variant("ignorato"));
        set(r, "flg_pers_fis", Variant("1"));
        set(r, "ind_dom_diverso", Variant("1"));
        set(r, "cod_naz", Variant("FR"));
        set(r, "des_campo_libero2", Variant("lib2"));
        r->Update();
        return r;
    }
    void create(const Ref<ado::Recordset>& com, Variant& errori, Variant& warning, bool attiva = false,
                bool bloccanti = true) {
        Variant cv(com), azi = Variant::nothing();
        std::vector<Variant> args{Variant::byRef(tx_),    info_,  Variant::nothing(), Variant(int32_t{0}),
                                  Variant::byRef(cv),     Variant::byRef(azi), Variant::byRef(errori),
                                  Variant::byRef(warning), Variant(attiva), Variant(bloccanti)};
        callMember("CreaAnagraficaDaProspect", args);
    }
};

TEST_P(SubjectFromProspect, CreatesTheSubjectAndMovesTheContacts) {
    struct Case {
        const char* what;
        Variant code;
        std::string expected;  // "" for the next automatic code
    } cases[] = {
        {"an empty code asks for the automatic one", Variant(""), ""},
        {"a Null code too", Variant(Null{}), ""},
        {"a free code is kept", Variant("C00123"), "C00123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw().execute("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra <> '000001'", {});
        raw().execute("DELETE FROM CA_ANAGRAFICHE_STO WHERE cod_anagra <> '000001'", {});
        raw().execute("UPDATE CA_CONTATTI SET cod_anagra = NULL, cod_anagra_sede = NULL, ind_sede = NULL "
                      "WHERE des_cogn IN ('Uno', 'Due', 'Tre')",
                      {});
        obj_ = newCorrelation();
        complus::clearVoteLog();
        Ref<ado::Recordset> com = incoming(c.code, Variant(kProspectGuid));
        Variant errori, warning;
        create(com, errori, warning);
        ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
        const std::string code = vb::textOf(com->Fields(Variant("cod_anagra")).Value());
        if (c.expected.empty()) {
            EXPECT_NE(code, "000000");
            EXPECT_NE(code, "000001");
            EXPECT_FALSE(code.empty());
        } else {
            EXPECT_EQ(code, c.expected);
        }
        const std::string w = "cod_anagra = '" + code + "'";
        ASSERT_EQ(count("CA_ANAGRAFICHE", w), 1);
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_ragsoc", w), "Da Prospect");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "guid_prospect", w), kProspectGuid);
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_indir_fis", w), "Via Roma 2");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "sig_tel_fis", w), "055");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "cod_naz_fis", w), "IT");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "cod_naz", w), "IT");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "ind_dom_diverso", w), "0");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "flg_pers_fis", w), "0");
        EXPECT_EQ(column("CA_ANAGRAFICHE", "des_campo_libero2", w), "lib2");
        EXPECT_EQ(count("CA_ANAGRAFICHE_STO", w), 1);
        // The contacts: the prospect's own by cod_anagra, the site's by cod_anagra_sede with 'D'.
        EXPECT_EQ(column("CA_CONTATTI", "cod_anagra", "des_cogn = 'Uno'"), code);
        EXPECT_EQ(column("CA_CONTATTI", "cod_anagra_sede", "des_cogn = 'Due'"), code);
        EXPECT_EQ(column("CA_CONTATTI", "ind_sede", "des_cogn = 'Due'"), "D");
        EXPECT_EQ(vb::CLng(scalar("SELECT cdn_sede FROM CA_CONTATTI WHERE des_cogn = 'Due'")), 7);
        EXPECT_EQ(count("CA_CONTATTI", "des_cogn = 'Tre' AND cod_anagra IS NULL"), 1);
        EXPECT_EQ(lastVote(), "SetComplete");
    }
}

TEST_P(SubjectFromProspect, ANullProspectGuidMovesNoContact) {
    Ref<ado::Recordset> com = incoming(Variant("C00124"), Variant(Null{}));
    Variant errori, warning;
    create(com, errori, warning);
    ASSERT_EQ(entryCount(errori), 0) << vb::CStr(entryValue(errori, 1, 0));
    EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = 'C00124' AND guid_prospect IS NULL"), 1);
    EXPECT_EQ(count("CA_CONTATTI", "cod_anagra = 'C00124' OR cod_anagra_sede = 'C00124'"), 0);
}

TEST_P(SubjectFromProspect, RefusalsAndFailuresWriteNothing) {
    struct Case {
        const char* what;
        Variant code;
        bool storedZero;  // a subject stored under the automatic code "000000"
        bool withDefaultClifor;
        const char* rights;
        bool warningRule;  // a warning on the new subject
        bool bloccanti;
        int32_t number;    // the first entry's number; 0 for none
        const char* source;
        const char* field;
        int32_t row;
    } cases[] = {
        {"a code in use", Variant("000001"), false, true, "LMIC", false, true, kCodiceInUso,
         "Validazione Istanza Cliente di default", "CO_CLIFOR.cod_clifor_default", 1},
        {"the automatic code stored as a subject", Variant(""), true, true, "LMIC", false, true, kCodiceInUso,
         "Validazione Istanza Cliente di default", "CO_CLIFOR.cod_clifor_default", 1},
        {"a code in use and no cod_clifor_default column: the data-access failure", Variant("000001"), false, false,
         "LMIC", false, true, 3265, nullptr, "", -1},
        {"no insert right", Variant("C00200"), false, true, "LMC", false, true, kNoInsert, nullptr, nullptr, 0},
        {"a warning that blocks", Variant("C00200"), false, true, "LMIC", true, true, kRule, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grant("CAGSANAG", c.rights);
        raw().execute("DELETE FROM SY_REGOLE_VALIDAZIONE", {});
        raw().execute("DELETE FROM CA_ANAGRAFICHE WHERE cod_anagra = '000000'", {});
        if (c.storedZero)
            raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, prg_net) VALUES ('000000', 'z', 1)", {});
        if (c.warningRule) addRule("CA_ANAGRAFICHE", "des_ragsoc", "des_ragsoc = 'Da Prospect'", kRule, true);
        obj_ = newCorrelation();
        complus::clearVoteLog();
        const int64_t subjects = count("CA_ANAGRAFICHE");
        Ref<ado::Recordset> com = incoming(Variant(c.code), Variant(kProspectGuid), c.withDefaultClifor);
        Variant errori, warning;
        create(com, errori, warning, false, c.bloccanti);
        const Variant& list = c.warningRule ? warning : errori;
        ASSERT_GE(entryCount(list), 1);
        EXPECT_EQ(vb::CLng(entryValue(list, 0, 0)), c.number);
        if (c.number == kCodiceInUso) {
            EXPECT_EQ(entryCount(errori), 1);
        }
        if (c.source) {
            EXPECT_EQ(vb::textOf(entryValue(errori, 2, 0)), c.source);
        }
        if (c.field) {
            EXPECT_EQ(vb::textOf(entryValue(errori, 3, 0)), c.field);
        }
        if (c.row) {
            EXPECT_EQ(vb::CLng(entryValue(errori, 4, 0)), c.row);
        }
        if (c.number == kCodiceInUso) {  // the row as a 32-bit bookmark
            EXPECT_EQ(entryValue(errori, 4, 0).type(), VarType::Long);
        }
        EXPECT_EQ(count("CA_ANAGRAFICHE"), subjects);
        EXPECT_EQ(count("CA_CONTATTI", "cod_anagra IS NOT NULL AND des_cogn IN ('Uno', 'Due', 'Tre')"), 0);
        EXPECT_EQ(count("CA_CONTATTI", "cod_anagra_sede IS NOT NULL"), 0);
        EXPECT_EQ(vb::textOf(com->Fields(Variant("cod_anagra")).Value()), vb::textOf(c.code));
    }
}

TEST_P(SubjectFromProspect, WarningsThatDoNotBlockLetTheCreationGoOn) {
    addRule("CA_ANAGRAFICHE", "des_ragsoc", "des_ragsoc = 'Da Prospect'", kRule, true);
    Ref<ado::Recordset> com = incoming(Variant("C00300"), Variant(kProspectGuid));
    Variant errori, warning;
    create(com, errori, warning, false, false);
    EXPECT_EQ(entryCount(errori), 0);
    EXPECT_GE(entryCount(warning), 1);
    EXPECT_EQ(count("CA_ANAGRAFICHE", "cod_anagra = 'C00300'"), 1);
    EXPECT_EQ(column("CA_CONTATTI", "cod_anagra", "des_cogn = 'Uno'"), "C00300");
}

TEST_P(SubjectFromProspect, UnderTheCallersTransactionAFailingSaveIsLeftToTheCaller) {
    grant("CAGSANAG", "LMC");
    Ref<IclsDB> db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    int32_t modo = db->ApriCn(tx_, "");
    db->IniziaTransazione(tx_);
    db->EseguiSQL(tx_, "UPDATE CA_ANAGRAFICHE SET des_note = 'caller'", Variant::missing());
    Ref<ado::Recordset> com = incoming(Variant("C00400"), Variant(kProspectGuid));
    Variant errori, warning;
    create(com, errori, warning, true);
    EXPECT_EQ(vb::CLng(entryValue(errori, 0, 0)), kNoInsert);
    EXPECT_EQ(lastVote(), "SetComplete");
    EXPECT_EQ(vb::textOf(db->ApriRecordset(tx_, "SELECT des_note FROM CA_ANAGRAFICHE", Variant::missing())
                       ->Fields(Variant("des_note"))
                       .Value()),
              "caller");
    db->TerminaTransazione(tx_, false);
    db->ChiudiCn(tx_, modo);
    EXPECT_EQ(count("CA_ANAGRAFICHE", "des_note = 'caller'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Prospect, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ProspectToSubject, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);
INSTANTIATE_TEST_SUITE_P(Engines, SubjectFromProspect, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
