// The user-profile service on both engines, created by ProgID: the rights of
// the user the system information names come from SY_ABILITAZIONI, the union
// over a "|" list of codes takes each right from whichever code grants it,
// no right at all raises 0x80041DB4, and the rights object's text form
// copies its whole state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/interfaces/rights_union.h"
#include "tests/support/components.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

using rights::Abilitazione;
using rights::IclsAbilitazioniProfiliUtenti;
using rights::IclsProfiliUtenti;

// The order must match the Abilitazione enumeration, since the tests use one index for both, and
// the list needs at least kAbilitazioni names or the loop over it would read past its end.
constexpr const char* kFlagNames[] = {"Lettura",
                                      "Modifica",
                                      "Inserimento",
                                      "Cancellazione",
                                      "SalvataggioConsentito",
                                      "CancellazioneConsentita",
                                      "NuovoConsentito",
                                      "ElaborazioneConsentita",
                                      "StampaConsentita"};

// "LMIC" letters for the four stored rights, "-" for one not held.
std::string stored(IclsAbilitazioniProfiliUtenti& r) {
    // Each right keeps its own position whether held or not, so one string comparison checks the
    // refused rights as well as the granted ones.
    std::string s;
    s += r.Lettura() ? 'L' : '-';
    s += r.Modifica() ? 'M' : '-';
    s += r.Inserimento() ? 'I' : '-';
    s += r.Cancellazione() ? 'C' : '-';
    return s;
}

// Every test starts with the same seeded table, a transaction, the service, and system information
// naming mrossi. Tests wanting another user build their own information object with infoFor.
class Rights : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it is checked here
        // before the database is used.
        if (HasFatalFailure()) return;
        createTables({"SY_ABILITAZIONI"});
        // Each right of mrossi comes from a different code.
        struct Row {
            // The flags are stored as the texts "1" and "0", in the order read, modify, insert,
            // delete.
            const char *utente, *funzione, *l, *m, *i, *c;
        } rows[] = {
            {"mrossi", "F_LETTURA", "1", "0", "0", "0"},  {"mrossi", "F_INSERIMENTO", "0", "0", "1", "0"},
            {"mrossi", "F_MODIFICA", "0", "1", "0", "0"}, {"mrossi", "F_CANCELLA", "0", "0", "0", "1"},
            {"mrossi", "F_NIENTE", "0", "0", "0", "0"},   {"gbianchi", "F_LETTURA", "1", "1", "1", "1"},
        };
        for (const Row& r : rows)
            raw().execute(
                "INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, "
                "flg_cancellazione) VALUES (?, ?, ?, ?, ?, ?)",
                std::vector<Variant>{Variant(r.utente), Variant(r.funzione), Variant(r.l), Variant(r.m), Variant(r.i),
                                     Variant(r.c)});
        // Created after the rows are in, so the service reads a table already filled.
        tr_ = newTransaction();
        info_ = infoFor("mrossi");
        service_ = Variant(CreateObject(rights::kServiceProgId));
    }
    // The user name travels only inside this object; the service calls below take no user argument
    // of their own.
    static Variant infoFor(const char* user) {
        Variant info(CreateObject("ORVSystem.clsInfoSystem"));
        letProperty(info, "CodUtente", Variant(user));
        return info;
    }
    Variant tr_, info_, service_;
};

TEST_P(Rights, OneCodeGivesThatRowsRightsAndTheirPermissions) {
    auto service = require<IclsProfiliUtenti>(service_.asUnknown());
    struct Case {
        const char* funzione;
        const char* expected;
        const char* state;  // text form: the four rights, then save, delete, new, processing, report
    } cases[] = {
        {"F_LETTURA", "L---", "100000011"},  {"F_INSERIMENTO", "--I-", "001010100"},
        {"F_MODIFICA", "-M--", "010010000"}, {"F_CANCELLA", "---C", "000101000"},
        {"F_NIENTE", "----", "000000000"},   {"F_SCONOSCIUTA", "----", "000000000"},
    };
    // The last five digits follow from the first four. Reading also gives processing and report
    // (100000011), inserting gives save and new (001010100), modifying gives save (010010000),
    // deleting gives the delete permission (000101000). A code without a row answers all zeros and
    // raises nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.funzione);
        auto r = service->AbilitazioniUtente(tr_, info_, c.funzione);
        EXPECT_EQ(stored(*r), c.expected);
        EXPECT_EQ(r->StatoAbilitazioni(), c.state);
    }
    // The user comes from the system information; late-bound, as callers reach it.
    Variant other = infoFor("gbianchi");
    // The code F_LETTURA gives mrossi reading alone but gbianchi all four rights, so this result
    // can come only from the user in the information object.
    std::vector<Variant> args{Variant::byRef(tr_), Variant::byRef(other), Variant("F_LETTURA")};
    Variant r = call(service_, "AbilitazioniUtente", args);
    EXPECT_TRUE(getProperty(r, "TutteAbilitate").asBool());
}

// Unlike the single-code call, which answers F_NIENTE with an object holding nothing, the union
// raises when none of its codes grants a right.
TEST_P(Rights, UnionOverCodesTakesEachRightFromTheCodeThatGrantsIt) {
    auto service = require<IclsProfiliUtenti>(service_.asUnknown());
    struct Case {
        const char* funzioni;
        const char* expected;
        int32_t error;
    } cases[] = {
        {"F_LETTURA|F_INSERIMENTO|F_MODIFICA|F_CANCELLA", "LMIC", 0},
        {"F_CANCELLA|F_NIENTE|F_LETTURA", "L--C", 0},
        {"F_SCONOSCIUTA|F_INSERIMENTO", "--I-", 0},
        {"F_NIENTE", "", rights::kNessunaAbilitazione},
        {"F_NIENTE|F_SCONOSCIUTA", "", rights::kNessunaAbilitazione},
        {"", "LMIC", 0},  // no code: the user's rights on any code
    };
    // For F_CANCELLA, F_NIENTE and F_LETTURA the rows give ---C, ---- and L---, which join to
    // L--C. A code that grants nothing or has no row does not stop the others from counting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.funzioni);
        // The reusable function, over a fresh object, as a correlation calls it.
        auto unione = CreateObjectAs<IclsAbilitazioniProfiliUtenti>(rights::kRightsProgId);
        // errorOf turns a raised error into its number, and 0 stands for a call that succeeded, so
        // one table serves both outcomes.
        int32_t error = errorOf([&] { rights::unisciAbilitazioni(*service, tr_, info_, c.funzioni, *unione); });
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(stored(*unione), c.expected);
        }
        // The service's own member gives the same answer, late-bound.
        std::vector<Variant> args{Variant::byRef(tr_), Variant::byRef(info_), Variant(c.funzioni)};
        // Declared outside the lambda so the answer outlives the call. It is filled only when the
        // call succeeds, hence the check on c.error before it is read.
        Variant late;
        EXPECT_EQ(errorOf([&] { late = call(service_, "AbilitazioniFunzioni", args); }), c.error);
        if (!c.error) {
            EXPECT_EQ(stored(*require<IclsAbilitazioniProfiliUtenti>(late.asUnknown())), c.expected);
        }
    }
}

TEST_P(Rights, WithoutATransactionTheDatabaseInForceIsRead) {
    Variant none = Variant::nothing();
    auto service = require<IclsProfiliUtenti>(service_.asUnknown());
    // The codes are asked in the order modify, read, yet the letters come out as LM, because
    // stored writes them by position and not by code.
    EXPECT_EQ(stored(*service->AbilitazioniFunzioni(none, info_, "F_MODIFICA|F_LETTURA")), "LM--");
}

TEST(RightsObject, AFreshObjectHoldsNothingAndEveryFlagIsAProperty) {
    // These tests have no fixture and need no database, so each registers the components itself
    // before CreateObject.
    registerBuiltComponents();
    Variant obj(CreateObject(rights::kRightsProgId));
    auto r = require<IclsAbilitazioniProfiliUtenti>(obj.asUnknown());
    EXPECT_TRUE(r->NessunaAbilitazione());
    EXPECT_FALSE(r->TutteAbilitate());
    EXPECT_EQ(r->StatoAbilitazioni(), "000000000");
    // Flags set in earlier rounds stay set, so the check for false before each assignment also
    // shows that no earlier setter switched on a later flag.
    for (int i = 0; i < rights::kAbilitazioni; ++i) {
        SCOPED_TRACE(kFlagNames[i]);
        EXPECT_FALSE(getProperty(obj, kFlagNames[i]).asBool());
        letProperty(obj, kFlagNames[i], Variant(true));
        // Written late-bound by name and read back typed by index, which ties each property name
        // to its place in the enumeration.
        EXPECT_TRUE(r->Flag(static_cast<Abilitazione>(i)));
    }
    EXPECT_TRUE(getProperty(obj, "TutteAbilitate").asBool());
    EXPECT_FALSE(getProperty(obj, "NessunaAbilitazione").asBool());
    // Only the four stored rights count for "all" and "none".
    for (const char* name : {"Lettura", "Modifica", "Inserimento", "Cancellazione"}) letProperty(obj, name, false);
    // The loop above resets just the stored rights and leaves the five permissions alone, yet the
    // object must already count as holding nothing.
    EXPECT_TRUE(r->NessunaAbilitazione());
}

TEST(RightsObject, TextFormCopiesTheWholeStateAndABadTextChangesNothing) {
    registerBuiltComponents();
    Variant source(CreateObject(rights::kRightsProgId));
    // Two stored rights and two permissions, scattered over the nine places, give the text
    // 101000101; a copy that shifted a digit or covered only the stored rights would show.
    for (const char* name : {"Lettura", "Inserimento", "NuovoConsentito", "StampaConsentita"})
        letProperty(source, name, Variant(true));
    Variant text = getProperty(source, "StatoAbilitazioni");

    Variant target(CreateObject(rights::kRightsProgId));
    letProperty(target, "StatoAbilitazioni", text);
    // Flags are compared one by one as well as through the text, so an error shared by writing and
    // reading the text cannot hide a wrong flag.
    for (const char* name : kFlagNames) EXPECT_EQ(getProperty(target, name), getProperty(source, name)) << name;
    EXPECT_EQ(getProperty(target, "StatoAbilitazioni"), text);

    // An empty text, one digit too few, one too many, and the right length with a character that
    // is neither 0 nor 1.
    for (const char* bad : {"", "10100010", "1010001011", "10100x101"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { letProperty(target, "StatoAbilitazioni", Variant(bad)); }),
                  vberr::InvalidPropertyValue);
        // Checked after each refusal, so a bad text must leave all nine flags as the last good one
        // set them.
        EXPECT_EQ(getProperty(target, "StatoAbilitazioni"), text);
    }
}

// Runs the tests over the Rights fixture once per engine; the RightsObject tests run once.
INSTANTIATE_TEST_SUITE_P(Engines, Rights, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
