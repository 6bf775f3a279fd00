// The application utilities against a real company database on both engines:
// module tests from SY_MODULI_ATTIVI, the system information and the
// validation-state object built from a transaction, column values written
// into real recordsets, the document-archive entry in DO_ELABORAZIONI, the
// save steps and the extra select item spliced into the balance texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dictionary.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/utility_service.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

// Exercises the application utilities by name, as a late-bound caller would, against tables on
// SQLite and on PostgreSQL. The fixture creates the tables, the utilities object, the database
// service and a transaction object, and its helpers pass that transaction first in each service
// call. Tests put rows in directly, read them as recordsets, let a utility change the recordsets
// or the caller's variables, and then check the result in memory or in the table. Changes to a
// recordset reach the table only through a later batch update. A last test without a database
// checks that the member names resolve under both ProgIDs.
constexpr const char* kAppUtilities = "ORVUtilitaAppMTS.clsUtilitaAppMTS";
constexpr const char* kGeneralUtilities = "ORVUtilitaMTS.clsUtilitaMTS";

// Builds the one-dimensional, zero-based array the utilities take for recordsets, names and
// parameter values. An empty vector gives the bounds 0 to -1, an array with no elements.
Variant list(std::vector<Variant> values) {
    SafeArray a(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = std::move(values[i]);
    return Variant(std::move(a));
}

// A defaults array: row 0 the names, row 1 the values.
Variant defaults(std::vector<std::pair<const char*, Variant>> pairs) {
    SafeArray a({{0, 2}, {0, static_cast<int32_t>(pairs.size())}});
    for (size_t j = 0; j < pairs.size(); ++j) {
        // The second index is the pair: the name of pair j goes to (0, j) and its value to (1, j).
        // A plain `list` lacks this second dimension and is refused as a defaults array further
        // down.
        a.at(0, static_cast<int32_t>(j)) = Variant(pairs[j].first);
        a.at(1, static_cast<int32_t>(j)) = pairs[j].second;
    }
    return Variant(std::move(a));
}

class AppSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the lines below would go on with no usable database.
        if (HasFatalFailure()) return;
        createTables({"SY_MODULI_ATTIVI", "DO_ELABORAZIONI", "CO_VETTORI", "CO_VETTORI_MEZ"});
        u_ = Variant(CreateObject(kAppUtilities));
        db_ = newService();
        tx_ = newTransaction();
    }

    // Arguments wrapped with `byRef` point at the caller's variables, so what a member writes to
    // them is visible after the call.
    Variant run(std::string_view member, std::vector<Variant> args) { return call(u_, member, args); }
    // Puts the transaction in front of the given arguments, so `db("ApriCn", {Variant("")})` calls
    // the service with the transaction and the empty text. It goes by reference, as the service
    // may write to it.
    Variant db(std::string_view member, std::vector<Variant> args) {
        std::vector<Variant> all{Variant::byRef(tx_)};
        for (auto& a : args) all.push_back(std::move(a));
        return call(db_, member, all);
    }
    // Without `values` the argument counts as left out rather than as empty. Statements with "?"
    // marks take their values as a `list`, in the order of the marks.
    Ref<ado::Recordset> read(const std::string& sql, Variant values = Variant::missing()) {
        return db("ApriRecordset", {Variant(sql), std::move(values)}).asObject<ado::Recordset>();
    }
    void module(const char* code, const char* active) {
        raw().execute("INSERT INTO SY_MODULI_ATTIVI (cod_modulo, flg_attivo) VALUES (?, ?)",
                      std::vector<Variant>{Variant(code), Variant(active)});
    }
    void carrier(const char* code, const char* plate) {
        raw().execute("INSERT INTO CO_VETTORI (cod_vettore, sig_targa, prg_net) VALUES (?, ?, 1)",
                      std::vector<Variant>{Variant(code), Variant(plate)});
    }
    // Starts from Nothing, so the object that comes back is one the utility made from the
    // transaction.
    Variant infoFromTransaction() {
        Variant info = Variant::nothing();
        run("ValorizzaInfoSystem", {Variant::byRef(info), Variant::byRef(tx_), Variant::nothing()});
        return info;
    }

    Variant u_, db_, tx_;
};

TEST_P(AppSteps, ModuleTestsFollowTheCompanyTable) {
    module("COGES", "1");
    module("PARTITE", "0");
    module("GEVE", "1");
    Variant info = infoFromTransaction();
    ASSERT_TRUE(info.isObject());
    // Only codes flagged "1" enter the list, so PARTITE with "0" is left out.
    EXPECT_EQ(getProperty(info, "ModuliAttivi").asString(), "COGES|GEVE");

    struct Case {
        const char* modules;
        bool active;
    };
    // One active module in the list is enough: "PREVEN|ACQUISTI|GEVE" is true through its third
    // name alone. Case and the spaces around a name are ignored, and both an inactive and an
    // unknown code answer false.
    const Case cases[] = {
        {"COGES", true},
        {"coges", true},
        {"PARTITE", false},
        {"MAGDEP", false},
        {"", false},
        {"PREVEN|ACQUISTI|GEVE", true},
        {"PREVEN|PARTITE", false},
        {" ORDINI | GEVE ", true},
    };
    auto typed = require<IclsUtilitaAppMTS>(u_.asUnknown());
    // Both late-bound names and the typed method must agree on each case.
    for (const Case& c : cases)
        for (const char* name : {"ModuloAttivo", "ModuloAbilitato"}) {
            EXPECT_EQ(run(name, {Variant(c.modules), Variant::byRef(info)}).asBool(), c.active)
                << name << " " << c.modules;
            EXPECT_EQ(typed->ModuloAttivo(c.modules, info), c.active) << c.modules;
        }

    // Without a system information the company database in force answers,
    // and the one built for it comes back to the caller.
    Variant none = Variant::nothing();
    // PARTITE is inactive, so the yes comes from COGES and shows that the table was read although
    // no system information was given.
    EXPECT_TRUE(run("ModuloAttivo", {Variant("PARTITE|COGES"), Variant::byRef(none)}).asBool());
    ASSERT_TRUE(none.isObject());
    EXPECT_EQ(getProperty(none, "ModuliAttivi").asString(), "COGES|GEVE");

    // A system information handed in keeps its identity and takes the company's modules.
    Variant given(CreateObject("ORVSystem.clsInfoSystem"));
    letProperty(given, "ModuliAttivi", Variant("MAGDEP"));
    letProperty(given, "CodUtente", Variant("mrossi"));
    // This copy refers to the same object, so the later comparison shows whether the call filled
    // the given object or replaced it.
    Variant same = given;
    run("ValorizzaInfoSystemDaTransazione",
        {Variant::byRef(tx_), Variant::byRef(given), Variant(true), Variant::nothing()});
    EXPECT_TRUE(given.identical(same));
    // MAGDEP, set by hand above, is replaced and not merged, while the user code, which has
    // nothing to do with modules, survives.
    EXPECT_EQ(getProperty(given, "ModuliAttivi").asString(), "COGES|GEVE");
    EXPECT_EQ(getProperty(given, "CodUtente").asString(), "mrossi");
    EXPECT_FALSE(run("ModuloAttivo", {Variant("MAGDEP"), Variant::byRef(given)}).asBool());
}

TEST_P(AppSteps, ValidationStateObjectIsNewForEachTransactionCall) {
    Variant first, second;
    run("ValorizzaGestVal", {Variant::byRef(first), Variant::byRef(tx_)});
    run("ValorizzaGestVal", {Variant::byRef(second), Variant::byRef(tx_)});
    ASSERT_TRUE(first.isObject());
    EXPECT_EQ(require<IDispatch>(first.asUnknown())->typeInfo()->className(), "clsDatiValuta");
    // Two calls with one transaction must not share state, so the second may not hand back the
    // first call's object.
    EXPECT_FALSE(first.identical(second));
    Variant none = Variant::nothing(), out;
    EXPECT_EQ(errorOf([&] {
                  run("ValorizzaGestVal", {Variant::byRef(out), Variant::byRef(none)});
              }),
              vberr::ObjectVariableNotSet);
}

TEST_P(AppSteps, DefaultsReachTheCurrentRowOnly) {
    carrier("V1", "AA111AA");
    auto rs = read("SELECT * FROM CO_VETTORI");
    // The added row becomes the current one, next to the row V1 already read. The defaults must go
    // to the former and leave V1 untouched.
    rs->AddNew();
    Variant rsv(rs);
    run("ApplicaValoriDefault",
        {Variant::byRef(rsv),
         defaults(
             {{"cod_vettore", Variant("N1")}, {"sig_targa", Variant("ZZ999ZZ")}, {"ind_stato_onoff", Variant("1")}}),
         Variant(false)});
    rs->Update();
    EXPECT_EQ(rs->Fields("cod_vettore").Value(), Variant("N1"));
    EXPECT_EQ(rs->Fields("ind_stato_onoff").Value(), Variant("1"));
    // Still marked as new, because `Update` only closes the edit in memory; the table gets the row
    // from the batch update at the end.
    EXPECT_EQ(rs->Status(), ado::adRecNew);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("sig_targa").Value(), Variant("AA111AA"));  // the row read stays as it was
    EXPECT_EQ(rs->Status(), ado::adRecUnmodified);

    // Bad input writes nothing: every name is checked before the first value.
    rs->MoveLast();
    struct Case {
        Variant defaults;
        int32_t error;
    };
    // The first case puts a good column before an unknown one, so writing while checking would
    // leave "XX" behind. A text is no array at all, and a one-dimensional list is an array of the
    // wrong shape, hence the two different errors.
    const Case cases[] = {
        {defaults({{"sig_targa", Variant("XX")}, {"no_such_column", Variant("1")}}), 3265},
        {Variant("cod_vettore"), vberr::TypeMismatch},
        {list({Variant("cod_vettore"), Variant("X")}), vberr::InvalidCall},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] {
                      run("ApplicaValoriDefault", {Variant::byRef(rsv), c.defaults, Variant(false)});
                  }),
                  c.error)
            << c.defaults.debugString();
        EXPECT_EQ(rs->Fields("sig_targa").Value(), Variant("ZZ999ZZ"));
    }
    // Empty, Null and an array without elements all mean that there are no defaults; the expected
    // 0 says that no error is raised.
    for (Variant nothing : {Variant(), Variant(Null{}), Variant(SafeArray())})
        EXPECT_EQ(errorOf([&] { run("ApplicaValoriDefault", {Variant::byRef(rsv), nothing, Variant(false)}); }), 0);
    Variant none = Variant::nothing();
    EXPECT_EQ(errorOf([&] {
                  // The third argument, passed in the calls above, is left out here, and the
                  // missing recordset is still what gets reported.
                  run("ApplicaValoriDefault", {Variant::byRef(none), defaults({{"sig_targa", Variant("X")}})});
              }),
              vberr::ObjectVariableNotSet);

    // The new row, written, holds the defaults.
    db("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    EXPECT_EQ(scalar("SELECT sig_targa FROM CO_VETTORI WHERE cod_vettore = 'N1'"), Variant("ZZ999ZZ"));
}

TEST_P(AppSteps, WriteColumnOnTheCurrentRowAndOnEveryRowOfAnArray) {
    carrier("V1", "AA111AA");
    carrier("V2", "BB222BB");
    raw().execute("INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr) VALUES ('V1', 'M1', 'P')", {});
    raw().execute("INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr) VALUES ('V2', 'M2', 'Q')", {});
    auto carriers = read("SELECT * FROM CO_VETTORI ORDER BY cod_vettore");
    auto vehicles = read("SELECT * FROM CO_VETTORI_MEZ ORDER BY cod_vettore");

    // One column of the current row; the caller's variable keeps its recordset.
    carriers->MoveLast();
    Variant rsv(carriers);
    run("ValorizzaCampoRecordset", {Variant::byRef(rsv), Variant("CC333CC"), Variant("sig_targa")});
    EXPECT_TRUE(rsv.asObject<ado::Recordset>().get() == carriers.get());
    EXPECT_EQ(carriers->Fields("sig_targa").Value(), Variant("CC333CC"));
    carriers->MoveFirst();
    EXPECT_EQ(carriers->Fields("sig_targa").Value(), Variant("AA111AA"));
    // A single write to an unknown column is an error, with the same number as for an unknown name
    // among the defaults.
    EXPECT_EQ(errorOf([&] {
                  run("ValorizzaCampoRecordset", {Variant::byRef(rsv), Variant("x"), Variant("nope")});
              }),
              3265);

    // One column of every row of every recordset; the cursors and filters stay.
    vehicles->setFilter(Variant("cod_propr = 'Q'"));
    // The last element is Nothing, which the call has to step over without an error.
    Variant array = list({Variant(carriers), Variant(vehicles), Variant::nothing()});
    run("ValorizzaCampoArrayRecordset", {Variant::byRef(array), Variant("P1"), Variant("cod_propr")});  // vehicles only
    run("ValorizzaCampoArrayRecordset", {Variant::byRef(array), Variant("ZZ"), Variant("cod_vettore")});
    // The carriers were left on their first row above, and walking through all rows must end there
    // again.
    EXPECT_EQ(carriers->AbsolutePosition(), 1);
    EXPECT_EQ(vehicles->Filter(), Variant("cod_propr = 'Q'"));
    EXPECT_EQ(vehicles->RecordCount(), 1);
    // Lifts the filter so that the loop below also sees the row that was hidden during the write.
    vehicles->setFilter(ado::adFilterNone);
    // Two carriers and two vehicles: all four rows must hold "ZZ" and be marked as changed,
    // including the one the filter hid.
    for (const auto& rs : {carriers, vehicles}) {
        ASSERT_EQ(rs->RecordCount(), 2);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            EXPECT_EQ(rs->Fields("cod_vettore").Value(), Variant("ZZ"));
            EXPECT_EQ(rs->Status(), ado::adRecModified);
        }
    }
    EXPECT_EQ(errorOf([&] {
                  Variant notArray("x");
                  run("ValorizzaCampoArrayRecordset", {Variant::byRef(notArray), Variant("v"), Variant("cod_vettore")});
              }),
              vberr::TypeMismatch);
}

// A keyed collection as the validators hand out their SDK defaults.
class KeyedDefaults final : public DispatchObject<KeyedDefaults, IDispatch> {
public:
    // Only `Keys` and `Item` are registered, so a late-bound reader has to list the keys and then
    // fetch each value by its key. The description is built once, on the first call.
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<KeyedDefaults>("KeyedDefaults", "", guid("{0E7A3C55-8D21-4B6F-9A10-3F5C7E2D9B41}"),
                                   guid("{0E7A3C55-8D21-4B6F-9A10-3F5C7E2D9B42}"))
                .method("Keys", {}, VarType::Variant,
                        [](KeyedDefaults& o, CallArgs&) { return Variant(o.values.Keys()); })
                .method("Item", {param("key")}, VarType::Variant,
                        [](KeyedDefaults& o, CallArgs& a) { return o.values.Item(a[0]); })
                .build();
        return info;
    }
    // Public so that the test can fill it directly, without going through the registered members.
    Dictionary values;
};

TEST_P(AppSteps, SdkDefaultsFillTheEmptyColumnsOfNewRows) {
    carrier("V1", "AA111AA");
    auto carriers = read("SELECT * FROM CO_VETTORI");
    auto vehicles = read("SELECT * FROM CO_VETTORI_MEZ");
    carriers->AddNew();
    carriers->Fields("cod_vettore").setValue(Variant("N1"));
    // Set before the defaults are applied, to show that a column that already has a value keeps
    // it.
    carriers->Fields("sig_targa").setValue(Variant("KEPT"));
    carriers->Update();
    // This new row gets no values at all, so each default that fits the vehicles can land in it.
    vehicles->AddNew();
    vehicles->Update();
    auto keyed = make<KeyedDefaults>();
    // A bare column name applies to whichever recordset has the column; the two keys below carry a
    // table name and are meant for that table alone.
    keyed->values.Add(Variant("sig_targa"), Variant("DEF"));
    keyed->values.Add(Variant("CO_VETTORI_MEZ.cod_propr"), Variant("PR"));
    keyed->values.Add(Variant("CO_VETTORI.ind_stato_onoff"), Variant("1"));
    Variant array = list({Variant(carriers), Variant(vehicles)});
    run("ApplicaValoriDefaultSdk", {Variant::byRef(array), Variant(keyed)});

    carriers->MoveFirst();  // the row read is not new
    EXPECT_EQ(carriers->Fields("sig_targa").Value(), Variant("AA111AA"));
    EXPECT_EQ(carriers->Status(), ado::adRecUnmodified);
    carriers->MoveLast();
    // "DEF" was offered for this column too, but the row already held "KEPT". The empty
    // ind_stato_onoff in the same row is filled.
    EXPECT_EQ(carriers->Fields("sig_targa").Value(), Variant("KEPT"));
    EXPECT_EQ(carriers->Fields("ind_stato_onoff").Value(), Variant("1"));
    vehicles->MoveFirst();
    // The bare key reached the second recordset as well, and the key with the vehicles' table name
    // filled cod_propr.
    EXPECT_EQ(vehicles->Fields("sig_targa").Value(), Variant("DEF"));
    EXPECT_EQ(vehicles->Fields("cod_propr").Value(), Variant("PR"));
}

TEST_P(AppSteps, ArchiveEntryIsWrittenInTheCallersTransaction) {
    carrier("V1", "AA111AA");
    constexpr const char* kClass = "ORVBGAnag.clsCrVettori";
    // Answers whether the archive is active for the class; the code comes back through the
    // caller's variable.
    auto active = [&](Variant& info, Variant& code) {
        return run("ArchivioDocumentaleAttivo",
                   {Variant::byRef(tx_), Variant::byRef(info), Variant(kClass), Variant::byRef(code)})
            .asBool();
    };
    // Starts with an old text, so the empty code checked below proves that a negative answer
    // clears it.
    Variant none = Variant::nothing(), code("stale");
    EXPECT_FALSE(active(none, code));
    EXPECT_EQ(code, Variant(""));
    module("DOCUMENTALE", "1");
    // The same variable serves again after the module row was added. A module list kept in it from
    // the first call would still answer no.
    EXPECT_TRUE(active(none, code));
    EXPECT_EQ(code, Variant(kClass));
    // Copied now, because the negative answer further down overwrites `code`.
    const Variant subItem = code;
    Variant info = infoFromTransaction();
    letProperty(info, "CodUtente", Variant("mrossi"));
    EXPECT_TRUE(active(info, code));
    // The company table has DOCUMENTALE active, but this object lists only COGES, and the object
    // wins over the table.
    Variant without(CreateObject("ORVSystem.clsInfoSystem"));
    letProperty(without, "ModuliAttivi", Variant("COGES"));
    EXPECT_FALSE(active(without, code));  // a system information handed in decides

    // The correlation's steps: run options, their fill, an id, the two texts, the entry.
    Variant options(CreateObject("ORVSystem.clsElabOpzioni"));
    letProperty(options, "SubVoce", subItem);
    // Written as SubVoce and read as CodiceSubvoce: two names for one value.
    EXPECT_EQ(getProperty(options, "CodiceSubvoce"), Variant(kClass));
    auto rs = read("SELECT * FROM CO_VETTORI");
    Variant array = list({Variant(rs), Variant::nothing()});
    // Takes the table name and the key of the current row from the recordset: with the key column
    // cod_vettore on row V1 the texts become "CO_VETTORI" and "cod_vettore=V1". The Nothing in the
    // array must not disturb this.
    run("ValorizzaArchivioGenerico",
        {Variant::byRef(options), Variant::byRef(tx_), info, Variant::byRef(array), list({Variant("cod_vettore")})});
    Variant archive = getProperty(options, "ArchivioGenerico");
    Variant first = getProperty(archive, "PrimoTesto"), empty(""), second = getProperty(archive, "SecondoTesto");
    EXPECT_EQ(first, Variant("CO_VETTORI"));
    EXPECT_EQ(second, Variant("cod_vettore=V1"));

    // Writes one archive entry. With an operation the call has eleven arguments, the last two
    // being the operation and the key text; with an empty vector it has nine, which leaves both to
    // their defaults.
    auto write = [&](const std::string& id, std::vector<Variant> operation) {
        Variant bag = Variant::nothing(), dati("");
        std::vector<Variant> args{Variant::byRef(tx_),
                                  info,
                                  Variant(id),
                                  Variant::byRef(first),
                                  Variant::byRef(dati),
                                  Variant(""),
                                  Variant("GenericArchive"),
                                  Variant(""),
                                  Variant::byRef(bag)};
        if (!operation.empty()) {
            args.push_back(operation[0]);
            args.push_back(second);
        }
        run("InserisciElaborazioneArchivio", args);
    };
    // Runs the post-commit step for an id and answers the errors it collected, for the caller to
    // test.
    auto afterCommit = [&](const std::string& id) {
        Variant errors, warnings;
        run("PassoDopoCommit",
            {Variant::byRef(tx_), info, Variant(id), Variant::byRef(errors), Variant::byRef(warnings), Variant(false)});
        return errors;
    };

    const std::string saved = run("NuovoGuid", {}).asString();
    // Keeps one connection open across the transactions below; the mode answered here is handed
    // back when it is closed at the end.
    Variant mode = db("ApriCn", {Variant("")});
    db("IniziaTransazione", {});
    write(saved, {Variant("3")});
    // True commits and false, used further down, rolls back.
    db("TerminaTransazione", {Variant(true)});
    EXPECT_EQ(scalar("SELECT des_tipo_archivio FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}),
              Variant("GenericArchive"));
    EXPECT_EQ(scalar("SELECT cod_tabella FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}),
              Variant("CO_VETTORI"));
    EXPECT_EQ(scalar("SELECT des_chiave FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}),
              Variant("cod_vettore=V1"));
    EXPECT_EQ(scalar("SELECT ind_operazione FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}),
              Variant("3"));
    EXPECT_EQ(scalar("SELECT cod_utente_cre FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}),
              Variant("mrossi"));
    // The time of writing cannot be foreseen, so the test only asks that one was stored.
    EXPECT_FALSE(
        scalar("SELECT dat_elaborazione FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(saved)}).isNull());
    EXPECT_FALSE(run("EsistonoErrori", {afterCommit(saved)}).asBool());

    // The operation left out is "0"; an entry whose transaction rolls back is
    // not there, and the post-commit step says so.
    const std::string undone = run("NuovoGuid", {}).asString();
    db("IniziaTransazione", {});
    write(undone, {});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DO_ELABORAZIONI").asLong(), 1);  // not yet visible outside
    db("TerminaTransazione", {Variant(false)});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DO_ELABORAZIONI").asLong(), 1);
    Variant errors = afterCommit(undone);
    ASSERT_TRUE(run("EsistonoErrori", {errors}).asBool());
    // The text of the first error must contain the id that was looked for, so that a reader can
    // tell which entry is absent.
    EXPECT_NE(errors.asArray().at(1, 0).asString().find(undone), std::string::npos);
    const std::string zero = run("NuovoGuid", {}).asString();
    // Written with no transaction begun, so the entry can be read at once without a commit.
    write(zero, {});
    EXPECT_EQ(scalar("SELECT ind_operazione FROM DO_ELABORAZIONI WHERE guid_elaborazione = ?", {Variant(zero)}),
              Variant("0"));
    // An entry needs an id; an empty one is refused.
    EXPECT_EQ(errorOf([&] { write("", {}); }), vberr::InvalidCall);
    db("ChiudiCn", {Variant::byRef(mode)});
}

TEST_P(AppSteps, SaveStepsHandBackTheMessageServiceAndAddNoErrors) {
    auto rs = read("SELECT * FROM CO_VETTORI");
    Variant array = list({Variant(rs)}), tables = list({Variant("CO_VETTORI")});
    run("PassoPrimaDeiControlli", {Variant::byRef(array)});
    Variant notArray("CO_VETTORI");
    EXPECT_EQ(errorOf([&] { run("PassoPrimaDeiControlli", {Variant::byRef(notArray)}); }), vberr::TypeMismatch);

    // The errors, the message service and the flag go by reference, as the step may write to each
    // of them. The array and the table names stay the same for all calls.
    auto afterSave = [&](Variant& errors, Variant& messages, Variant& flag) {
        run("PassoDopoSalvataggio",
            {Variant::byRef(array), Variant::byRef(errors), Variant::byRef(tx_), Variant::nothing(), tables,
             Variant::byRef(messages), Variant(int32_t{0}), Variant::byRef(flag)});
    };
    // The flag starts as true, so the false expected below shows that the step really sets it.
    Variant errors, flag(true);
    // `messages` and `own` refer to one object, which lets the test tell a kept service from a
    // replaced one.
    Variant own(CreateObject("ORVMsgAppMTS.clsMsgAppMTS")), messages = own;
    afterSave(errors, messages, flag);
    EXPECT_TRUE(messages.identical(own));
    EXPECT_EQ(flag, Variant(false));
    EXPECT_FALSE(run("EsistonoErrori", {errors}).asBool());

    Variant missing = Variant::nothing();
    // With Nothing passed in, the step has to create the message service itself and hand it back.
    afterSave(errors, missing, flag);
    ASSERT_TRUE(missing.isObject());
    Variant n(int32_t{1});
    std::vector<Variant> textArgs{Variant::byRef(n), Variant("default")};
    // Getting the default text back shows that the created object works as a message service and
    // is not just any object.
    EXPECT_EQ(call(missing, "TestoMessaggio", textArgs), Variant("default"));

    // A text in place of the error list is refused, even though the other arguments are valid.
    Variant notList("errors");
    EXPECT_EQ(errorOf([&] { afterSave(notList, messages, flag); }), vberr::TypeMismatch);
}

TEST_P(AppSteps, ExtraSelectItemSplicesIntoTheBalanceTexts) {
    createTables(
        {"CO_CLIFOR_SALDI_V", "CO_CLIFOR_ESER", "CO_AREE_EXTRA_CONT", "CO_ATTIVITA", "CO_ATTIVITA_CONT", "CA_VALUTE"});
    // No row is inserted for area AR or currency EUR. The balance text joins those tables with
    // LEFT OUTER JOIN, so this row still comes back, with empty descriptions.
    raw().execute(
        "INSERT INTO CO_CLIFOR_SALDI_V (ind_clifor, cod_clifor, cod_piacont, cod_attivita_cont, "
        "num_esercizio, cod_area, cod_valuta, prg_net) VALUES ('C', 'CLI1', 'P1', 'A1', 2024, 'AR', 'EUR', 1)",
        {});
    raw().execute(
        "INSERT INTO CO_CLIFOR_ESER (ind_clifor, cod_clifor, cod_attivita_cont, num_esercizio, num_anno, "
        "num_mese, val_fatturato, val_fatturato_nopn, val_ricavo, val_imponib_nopn, prg_net) "
        "VALUES ('C', 'CLI1', 'A1', 2024, 2024, 1, 10, 1, 5, 2, 1)",
        {});
    // The turnover text joins this table and CO_ATTIVITA_CONT with INNER JOIN, so without these
    // two rows it would find nothing.
    raw().execute("INSERT INTO CO_ATTIVITA (cod_attivita, des_attivita) VALUES ('A1', 'Main')", {});
    raw().execute(
        "INSERT INTO CO_ATTIVITA_CONT (cod_attivita_cont, num_esercizio, ind_stato_eserc_cg) "
        "VALUES ('A1', 2024, 'A')",
        {});
    auto typed = require<IclsUtilitaAppMTS>(u_.asUnknown());
    const std::string item = run("CampiSelectAggiuntivi", {}).asString();
    EXPECT_EQ(item, typed->CampiSelectAggiuntivi());
    // Stops here if the item is empty, since the texts below would then hold two commas with
    // nothing between them and fail as bad SQL.
    ASSERT_FALSE(item.empty());

    // The item stands between two commas in the select list, so it has to be one complete select
    // expression without a comma of its own at either end.
    const std::string balances =
        " SELECT CO_CLIFOR_SALDI_V.ind_clifor,CO_CLIFOR_SALDI_V.cod_clifor,CO_CLIFOR_SALDI_V.cod_piacont,"
        "CO_CLIFOR_SALDI_V.cod_attivita_cont,CO_CLIFOR_SALDI_V.num_esercizio,CO_CLIFOR_SALDI_V.cod_area,"
        "CO_CLIFOR_SALDI_V.cod_valuta,CO_CLIFOR_SALDI_V.prg_net,CO_CLIFOR_SALDI_V.val_av_per ,  " +
        item +
        ", CO_AREE_EXTRA_CONT.des_area , CO_ATTIVITA.des_attivita , CA_VALUTE.des_valuta "
        ", CO_ATTIVITA_CONT.ind_stato_eserc_cg  FROM CO_CLIFOR_SALDI_V AS CO_CLIFOR_SALDI_V "
        " LEFT OUTER JOIN CO_ATTIVITA_CONT ON (CO_CLIFOR_SALDI_V.cod_attivita_cont = "
        "CO_ATTIVITA_CONT.cod_attivita_cont "
        "AND CO_CLIFOR_SALDI_V.num_esercizio = CO_ATTIVITA_CONT.num_esercizio) "
        " LEFT OUTER JOIN CO_AREE_EXTRA_CONT ON (CO_CLIFOR_SALDI_V.cod_area = CO_AREE_EXTRA_CONT.cod_area) "
        " LEFT OUTER JOIN CO_ATTIVITA ON (CO_CLIFOR_SALDI_V.cod_attivita_cont = CO_ATTIVITA.cod_attivita) "
        " LEFT OUTER JOIN CA_VALUTE ON (CO_CLIFOR_SALDI_V.cod_valuta = CA_VALUTE.cod_valuta) "
        " WHERE CO_CLIFOR_SALDI_V.ind_clifor= ? AND CO_CLIFOR_SALDI_V.cod_clifor= ? "
        " ORDER BY CO_CLIFOR_SALDI_V.num_esercizio DESC,CO_CLIFOR_SALDI_V.cod_attivita_cont ASC ";
    const std::string turnover =
        " SELECT CO_CLIFOR_ESER.ind_clifor,CO_CLIFOR_ESER.cod_clifor,CO_CLIFOR_ESER.num_mese "
        ",  " +
        item +
        ", CO_ATTIVITA.des_attivita, val_fatturato + val_fatturato_nopn AS val_fatturato_tot, "
        "val_ricavo + val_imponib_nopn as val_imponib_tot  FROM CO_CLIFOR_ESER AS CO_CLIFOR_ESER "
        " INNER JOIN CO_ATTIVITA_CONT  ON (CO_CLIFOR_ESER.cod_attivita_cont = CO_ATTIVITA_CONT.cod_attivita_cont "
        "AND CO_CLIFOR_ESER.num_esercizio = CO_ATTIVITA_CONT.num_esercizio) "
        " INNER JOIN CO_ATTIVITA  ON (CO_CLIFOR_ESER.cod_attivita_cont = CO_ATTIVITA.cod_attivita) "
        " WHERE CO_CLIFOR_ESER.ind_clifor= ? AND CO_CLIFOR_ESER.cod_clifor= ? "
        " ORDER BY CO_CLIFOR_ESER.cod_attivita_cont, CO_CLIFOR_ESER.num_esercizio, CO_CLIFOR_ESER.num_anno, "
        "CO_CLIFOR_ESER.num_mese";
    // Both texts take the same two values, the kind and the code. One row each shows that the item
    // neither breaks the statement nor multiplies the rows.
    for (const std::string& sql : {balances, turnover}) {
        auto rs = read(sql, list({Variant("C"), Variant("CLI1")}));
        ASSERT_EQ(rs->RecordCount(), 1) << sql;
    }
    // The balances read with the item still writes back: the item is no column of the table.
    auto rs = read(balances, list({Variant("C"), Variant("CLI1")}));
    // The rows come from five joined tables, so the update has to be told which one receives the
    // changes.
    rs->setProperty("Unique Table", Variant("CO_CLIFOR_SALDI_V"));  // as the table object sets it on a join
    rs->Fields("val_av_per").setValue(Variant(Currency::fromDouble(12.5)));
    rs->Update();
    Variant rsv(rs);
    db("AggiornaBatch", {Variant::byRef(rsv), Variant(""), Variant(int16_t{0})});
    // 12.5 has an exact form both as currency and as a double, so the comparison is not blurred by
    // rounding.
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar("SELECT val_av_per FROM CO_CLIFOR_SALDI_V")), 12.5);
}

TEST_P(AppSteps, CurrentDateTimeIsNowToTheSecond) {
    // Between the clock read just before the call and just after it, to the second.
    const double before = vb::Now().serial;
    Variant now = run("DataOraCorrente", {Variant::nothing()});
    const double after = vb::Now().serial;
    ASSERT_EQ(now.type(), VarType::Date);
    // The serial counts days, and a day has 86400 seconds.
    const double seconds = now.asDate().serial * 86400.0;
    // A time with a fraction of a second would differ from its rounded value. The comparison
    // allows for the tiny error of turning days into seconds.
    EXPECT_DOUBLE_EQ(seconds, std::round(seconds));
    // One second of slack, because the result has no fraction: a call at 10:00:00.7 may answer
    // 10:00:00, which lies before the first clock reading.
    EXPECT_GE(now.asDate().serial, before - 1.0 / 86400.0);
    EXPECT_LE(now.asDate().serial, after + 1.0 / 86400.0);
}

// Runs each AppSteps test once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, AppSteps, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// Every new member answers by name under both ProgIDs.
TEST(AppStepsLateBound, MembersResolveByNameUnderBothProgIds) {
    const char* names[] = {"ApplicaValoriDefault",
                           "ApplicaValoriDefaultSdk",
                           "ValorizzaCampoRecordset",
                           "ValorizzaCampoArrayRecordset",
                           "DataOraCorrente",
                           "ModuloAttivo",
                           "ModuloAbilitato",
                           "ValorizzaInfoSystem",
                           "ValorizzaInfoSystemDaTransazione",
                           "ValorizzaGestVal",
                           "ArchivioDocumentaleAttivo",
                           "ValorizzaArchivioGenerico",
                           "InserisciElaborazioneArchivio",
                           "PassoDopoCommit",
                           "PassoPrimaDeiControlli",
                           "PassoDopoSalvataggio",
                           "CampiSelectAggiuntivi",
                           "CodiceObsoleto"};
    // This test does not use the fixture, so it registers the components itself before creating
    // objects.
    registerBuiltComponents();
    for (const char* progId : {kAppUtilities, kGeneralUtilities}) {
        auto disp = require<IDispatch>(CreateObject(progId));
        // Only the name lookup is tested here, so no arguments are needed; a name the object does
        // not know would raise an error.
        for (const char* name : names) EXPECT_NO_THROW(disp->getIdOfName(name)) << progId << " " << name;
        // Goes one step further for a member without arguments and calls it under both ProgIDs.
        EXPECT_FALSE(call(Variant(disp), "CampiSelectAggiuntivi").asString().empty());
    }
    // For these two classes it is enough that an object can be created by name.
    for (const char* progId : {"ORVSystem.clsElabOpzioni", "ORVSystem.clsGenericArchive"})
        EXPECT_NO_THROW(CreateObject(progId)) << progId;
}

}  // namespace
}  // namespace orv::test
