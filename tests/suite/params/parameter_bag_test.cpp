// The object-parameter bag, created by ProgID: keys without regard to case,
// a missing key answers "no value" without failing, objects are held by
// reference, and one bag takes the entries of another.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "suite/params/parameter_bag.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"

namespace orv::test {
namespace {

// Each test gets a fresh bag in SetUp and reaches it late-bound through ask and put. Tests that
// need typed members query the same object with require, so what one route writes the other must
// see.
class ParameterBag : public ::testing::Test {
protected:
    // Runs once, ahead of the first SetUp, because CreateObject can find the ProgID only after the
    // components are registered.
    static void SetUpTestSuite() { registerBuiltComponents(); }
    void SetUp() override { bag_ = Variant(CreateObject("ORVObjectParam.clsParametriManager")); }
    // Passes the key as the sole argument and hands back the member's raw answer. Rimuovi goes
    // through here too, with its answer ignored.
    Variant ask(const char* member, const char* key) {
        std::vector<Variant> args{Variant(key)};
        return call(bag_, member, args);
    }
    void put(const char* key, Variant value) {
        std::vector<Variant> args{Variant(key), std::move(value)};
        call(bag_, "ImpostaValore", args);
    }
    Variant bag_;
};

TEST_F(ParameterBag, MissingKeyAnswersNoValueWithoutFailing) {
    EXPECT_TRUE(ask("Valore", "riscostrusci_saldo").isEmpty());
    EXPECT_FALSE(ask("Esiste", "riscostrusci_saldo").asBool());
    // SenzaValore is true for a missing key as well as for a key holding Null, so only Esiste
    // tells the two apart.
    EXPECT_TRUE(ask("SenzaValore", "riscostrusci_saldo").asBool());
    ask("Rimuovi", "riscostrusci_saldo");  // removing a missing key changes nothing
    EXPECT_EQ(getProperty(bag_, "Conta").asLong(), 0);
}

TEST_F(ParameterBag, ValuesRoundTripUnderAnyCaseOfTheirKey) {
    put("Par_GestisceAnagrafica", Variant(true));
    put("Par_ind_tipo_sogg_3000", Variant(Null{}));
    put("PAR_GESTISCEANAGRAFICA", Variant(false));  // the same key: replaced, not added
    // Three puts but two distinct keys: the third differs from the first only in case.
    EXPECT_EQ(getProperty(bag_, "Conta").asLong(), 2);
    EXPECT_FALSE(ask("Valore", "par_gestisceanagrafica").asBool());
    // False is still a value: SenzaValore asks whether something is stored, not whether it is
    // true.
    EXPECT_FALSE(ask("SenzaValore", "Par_GestisceAnagrafica").asBool());
    // A key present with Null: it exists, but holds no value.
    EXPECT_TRUE(ask("Esiste", "Par_ind_tipo_sogg_3000").asBool());
    EXPECT_TRUE(ask("SenzaValore", "Par_ind_tipo_sogg_3000").asBool());
    ask("Rimuovi", "par_IND_tipo_sogg_3000");
    EXPECT_FALSE(ask("Esiste", "Par_ind_tipo_sogg_3000").asBool());
}

TEST_F(ParameterBag, AnObjectStoredIsTheSameObjectReadBack) {
    Variant rs(CreateObject("ORVSystem.clsInfoSystem"));
    put("Par_RS_CA_ANAGRAFICHE", rs);
    // Pointers to different interfaces of one object may differ, so both sides are reduced to
    // their identity before comparing; a copy with equal contents would fail here.
    EXPECT_EQ(identity(ask("Valore", "Par_RS_CA_ANAGRAFICHE").asUnknown().get()), identity(rs.asUnknown().get()));
}

TEST_F(ParameterBag, TakesTheEntriesOfAnotherBagWithTheirAttributes) {
    // The receiving bag already holds this key with "0", so the import below has to replace an
    // entry as well as add one.
    put("Par_GestCRM", Variant("0"));
    auto other = CreateObjectAs<IclsParametriManager>("ORVObjectParam.clsParametriManager");
    other->Aggiungi("Par_GestCRM", Variant("1"), 8, "Gestione CRM", 2);
    other->Aggiungi("Par_AggiornaCO_PROSPECT", Variant(false), 11, "", 0);
    std::vector<Variant> args{Variant(Ref<IUnknown>(query<IUnknown>(other)))};
    call(bag_, "AcquisisciParametri", args);

    auto typed = require<IclsParametriManager>(bag_.asUnknown());
    auto entries = typed->Voci();
    // One entry held plus two taken, with one key in common, leaves two.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].chiave, "Par_GestCRM");
    // The incoming value wins over the "0" stored earlier, and the type, description and flag come
    // along with it.
    EXPECT_EQ(entries[0].valore.asString(), "1");
    EXPECT_EQ(entries[0].tipo, 8);
    EXPECT_EQ(entries[0].descrizione, "Gestione CRM");
    EXPECT_EQ(entries[0].flag, 2);
    EXPECT_FALSE(typed->Valore("par_aggiornaco_prospect").asBool());
    EXPECT_TRUE(typed->Esiste("Par_AggiornaCO_PROSPECT"));

    std::vector<Variant> none{Variant::nothing()};
    EXPECT_THROW(call(bag_, "AcquisisciParametri", none), ComError);
}

TEST_F(ParameterBag, XmlFormRoundTripsScalarValuesExactly) {
    auto bag = require<IclsParametriManager>(bag_.asUnknown());
    bag->Aggiungi("Testo", Variant("a < b & \"c\""), 8, "Descrizione è", 1);
    // Blank text, empty text, Empty and Null are four different values here; XML handling that
    // trims whitespace or merges the empty forms would lose the difference.
    bag->Aggiungi("Spazi", Variant("   "), 8, "", 0);
    bag->Aggiungi("Vuota", Variant(""), 8, "", 0);
    bag->Aggiungi("Nessuno", Variant(), 0, "", 0);
    bag->Aggiungi("Nullo", Variant(Null{}), 0, "", 0);
    bag->Aggiungi("Vero", Variant(true), 11, "", 0);
    bag->Aggiungi("Intero", Variant(int16_t{-7}), 2, "", 0);
    bag->Aggiungi("Lungo", Variant(int32_t{2147483647}), 3, "", 0);
    // The sum is 0.30000000000000004 as a double, so a text form with too few digits would read
    // back as 0.3 and fail the exact comparison.
    bag->Aggiungi("Doppio", Variant(0.1 + 0.2), 5, "", 0);
    bag->Aggiungi("Importo", Variant(Currency{123456789}), 6, "", 0);
    // The fraction .75 is 18:00, so the time of day has to survive along with the day.
    bag->Aggiungi("Data", Variant(Date{45000.75}), 7, "", 0);

    auto copy = CreateObjectAs<IclsParametriManager>("ORVObjectParam.clsParametriManager");
    // This entry must be gone after the load: ImpostaDaXml replaces the contents, where
    // AcquisisciParametri merges into them.
    copy->ImpostaValore("Da sostituire", Variant("via"));
    copy->ImpostaDaXml(getProperty(bag_, "XmlParametri").asString());
    auto want = bag->Voci();
    auto got = copy->Voci();
    ASSERT_EQ(got.size(), want.size());
    // Entries are compared by position, so the XML form must keep their order too.
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].chiave);
        EXPECT_EQ(got[i].chiave, want[i].chiave);
        EXPECT_EQ(got[i].valore.type(), want[i].valore.type());
        EXPECT_TRUE(got[i].valore.identical(want[i].valore)) << got[i].valore.debugString();
        EXPECT_EQ(got[i].tipo, want[i].tipo);
        EXPECT_EQ(got[i].descrizione, want[i].descrizione);
        EXPECT_EQ(got[i].flag, want[i].flag);
    }
}

TEST_F(ParameterBag, NoXmlFormForAnObjectAndABadLoadChangesNothing) {
    put("Par_RS_CA_CONTATTI", Variant(CreateObject("ORVSystem.clsInfoSystem")));
    // Error 13 is a type mismatch, and the text must name the key so the caller can tell which
    // entry has no XML form.
    expectError([&] { getProperty(bag_, "XmlParametri"); }, 13, ::testing::HasSubstr("Par_RS_CA_CONTATTI"));
    // In turn: markup cut short, a wrong root element, a word where the vt asks for an integer,
    // and an entry without its key.
    for (const char* bad : {"<Parametri><Parametro", "<Altro/>",
                            R"(<Parametri><Parametro Chiave="a" Tipo="0" Flag="0" vt="3">tre</Parametro></Parametri>)",
                            R"(<Parametri><Parametro Tipo="0" Flag="0" vt="8">x</Parametro></Parametri>)"}) {
        std::vector<Variant> args{Variant(bad)};
        EXPECT_THROW(call(bag_, "ImpostaDaXml", args), ComError) << bad;
        // The object stored first must outlive each failed load, which it could not do if the bag
        // were emptied before the text proved valid.
        EXPECT_TRUE(ask("Esiste", "Par_RS_CA_CONTATTI").asBool()) << bad;
    }
}

}  // namespace
}  // namespace orv::test
