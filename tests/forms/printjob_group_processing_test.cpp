// Group processing over real object-parameter bags (by ProgID): rows sorted
// by order key, the ticked rows' bags gathered all or nothing; tabs found by
// their exact caption; the telephone call through the real ORVUrVoip
// component, with the value of the field SY_VOIP names and the window given
// back enabled when the call is refused.
#include <gtest/gtest.h>

#include "forms/printjob/group_processing.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"

namespace orv::printjob {
namespace {

// A group row: its name, order key, tick and whether it can give its member's bag.
class Riga final : public DispatchObject<Riga, IDispatch> {
public:
    // The class description is a function-local static, so it is built on the first call and
    // shared by every row. The lambdas take the row as an argument and capture nothing, which lets
    // one description serve all instances.
    static const ClassInfo& classInfo() {
        static const ClassInfo info =
            Members<Riga>("clsRigaElabGruppi", "", Guid{}, Guid{})
                .get("Nome", {}, VarType::String, [](Riga& o, CallArgs&) { return Variant(o.nome); })
                .get("Ordine", {}, VarType::Integer, [](Riga& o, CallArgs&) { return Variant(o.ordine); })
                .get("Selezionato", {}, VarType::Boolean, [](Riga& o, CallArgs&) { return Variant(o.selezionato); })
                .method("ParametriMembro", {byRefParam("bag")}, VarType::Boolean,
                        [](Riga& o, CallArgs& a) {
                            // The refusal comes before the bag is created or the argument touched,
                            // so a failing row hands back False and leaves the caller's variable
                            // unchanged.
                            if (!o.riesce) return Variant(false);
                            Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
                            std::vector<Variant> add{Variant("Membro"), Variant(o.nome)};
                            call(bag, "Aggiungi", add);
                            // The parameter is by reference: deref() reaches the caller's own
                            // Variant, and assigning there is what delivers the new bag. The bag
                            // holds one entry, "Membro", with the row's name.
                            a[0].deref().assign(bag);
                            return Variant(true);
                        })
                .method("Inizializza",
                        {param("n"), byRefParam("c"), byRefParam("b"), byRefParam("t"), byRefParam("f"), byRefParam("l"),
                         byRefParam("v")},
                        VarType::Empty,
                        [](Riga& o, CallArgs& a) {
                            o.numero = vb::CLng(a[0]);
                            // Index 3 is the parameter "t". Writing through it gives the caller a
                            // text it can check, which shows that the by-reference arguments
                            // really arrive at the row.
                            a[3].deref().assign(Variant("testo impostato"));
                            return Variant();
                        })
                .build();
        return info;
    }
    std::string nome;
    // Sixteen bits wide, to match the VarType::Integer declared for "Ordine".
    int16_t ordine = 0;
    bool selezionato = true, riesce = true;
    int32_t numero = 0;
};

// Builds a row already wrapped in a Variant, the form the group functions take. By default it is
// ticked and able to give its bag, so a test spells out only the exceptions.
Variant riga(const char* nome, int16_t ordine, bool selezionato = true, bool riesce = true) {
    auto r = make<Riga>();
    r->nome = nome;
    r->ordine = ordine;
    r->selezionato = selezionato;
    r->riesce = riesce;
    return Variant(r);
}

class GroupProcessingTest : public ::testing::Test {
protected:
    // The bags are created by ProgID, so the components have to be registered before any test of
    // the suite runs.
    static void SetUpTestSuite() { test::registerBuiltComponents(); }
    Variant bag() const { return Variant(CreateObject("ORVObjectParam.clsParametriManager")); }
    static bool has(const Variant& b, const char* key) {
        std::vector<Variant> k{Variant(key)};
        return vb::CBool(call(b, "Esiste", k));
    }
    static Variant value(const Variant& b, const char* key) {
        std::vector<Variant> k{Variant(key)};
        return call(b, "Valore", k);
    }
};

TEST_F(GroupProcessingTest, TheTickedRowsBagsGoIntoOneGroupInOrderKey) {
    // The keys arrive as 3, 1, 2, 2. X and B tie on 2 with X first, and X is unticked, so one list
    // covers sorting, ties and the tick filter.
    RigheElabGruppi righe{riga("C", 3), riga("A", 1), riga("X", 2, false), riga("B", 2)};
    Variant op = bag();
    ASSERT_TRUE(CreaParametriGruppo(righe, op));
    std::vector<std::string> order;
    // The names are read back from the same vector that was passed in: the call reorders the
    // caller's rows, and the unticked X is sorted along with the others.
    for (const Variant& r : righe) order.push_back(vb::CStr(getProperty(r, "Nome")));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "X", "B", "C"}));  // equal keys keep their order
    ASSERT_TRUE(has(op, kGruppo));
    Variant gruppo = value(op, kGruppo);
    EXPECT_EQ(vb::CLng(getProperty(gruppo, "Conta")), 3);
    EXPECT_TRUE(has(gruppo, "A"));
    EXPECT_FALSE(has(gruppo, "X"));
    // Two levels of bag: the group is keyed by row name, and each entry is that member's own bag,
    // so "C" leads to a bag whose "Membro" is "C".
    EXPECT_EQ(vb::textOf(value(value(gruppo, "C"), "Membro")), "C");

    // No rows, or none ticked: an empty group, and True.
    RigheElabGruppi none;
    Variant op2 = bag();
    EXPECT_TRUE(CreaParametriGruppo(none, op2));
    EXPECT_EQ(vb::CLng(getProperty(value(op2, kGruppo), "Conta")), 0);
}

TEST_F(GroupProcessingTest, ARowThatCannotGiveItsBagLeavesTheLaunchsBagAsItWas) {
    // A sorts first and can give its bag, B cannot. The failure therefore comes after one success,
    // which is the case where a half-filled group could have been left in the launch's bag.
    RigheElabGruppi righe{riga("A", 1), riga("B", 2, true, false)};
    Variant op = bag();
    EXPECT_FALSE(CreaParametriGruppo(righe, op));
    EXPECT_FALSE(has(op, kGruppo));
}

TEST_F(GroupProcessingTest, RowsAreAddedSetUpAndCountedUpTo32767) {
    RigheElabGruppi righe;
    Variant check, button, text;
    AggiungiRigaElabGruppi(righe, [] { return riga("R", 0); }, 7, check, button, text, Variant::nothing(),
                           Variant::nothing(), Variant::nothing());
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(vb::textOf(text), "testo impostato");
    // Fills the vector up to the largest 16-bit signed value by repeating the first row, so the
    // next addition would be number 32768 and must raise Overflow.
    righe.resize(32767, righe[0]);
    test::expectError([&] {
        AggiungiRigaElabGruppi(righe, [] { return riga("R", 0); }, 8, check, button, text, Variant::nothing(),
                               Variant::nothing(), Variant::nothing());
    }, vberr::Overflow);
}

TEST(GroupProcessingTabs, TabsAreFoundByTheirExactCaption) {
    auto f = make<forms::Form>("frm", "t");
    auto& tabs = f->add<forms::TabControl>("tabStampaElab", std::vector<std::string>{"Generale", "Stampa", "Selezioni", "Multi azienda"});
    tabs.page(2).visible = false;
    EXPECT_EQ(IndiceTab(tabs, "Multi azienda"), 3);
    // Only the capital letter differs from "Stampa", so this fails if the comparison ever ignores
    // case.
    EXPECT_EQ(IndiceTab(tabs, "stampa"), -1);
    // 9 is no valid index among four tabs, so a changed value can only come from the call. It is
    // set again before the failed search, which must leave it alone.
    int16_t index = 9;
    bool visible = true;
    EXPECT_TRUE(TrovaTab(tabs, "Selezioni", index, visible));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(visible);
    index = 9;
    EXPECT_FALSE(TrovaTab(tabs, "Assente", index, visible));
    EXPECT_EQ(index, 9);
    EXPECT_TRUE(TabVisibile(tabs, "Stampa"));
    EXPECT_FALSE(TabVisibile(tabs, "Selezioni"));
    auto& empty = f->add<forms::TabControl>("tabVuoto", std::vector<std::string>{});
    EXPECT_EQ(IndiceTab(empty, "Stampa"), -1);
}

TEST_F(GroupProcessingTest, TheCallTakesTheConfiguredFieldAndARefusedCallGivesTheWindowBack) {
    auto f = make<forms::Form>("frm", "t");
    auto& t = f->add<forms::TextBox>("txtnum_telefono");
    Ref<forms::FieldWrapper> w = make<forms::clsEdit>();
    w->bind(t);
    w->setValore(Variant("0212345678"));
    // Wrappers and keys run in parallel: slot 0 is the phone field, slot 1 has neither wrapper nor
    // name, so the lookup also has to cope with a null entry.
    WrapperSlots wrappers{w, nullptr};
    std::vector<std::string> keys{"num_telefono", ""};
    std::string campo = "num_telefono";
    std::vector<std::string> asked;
    VoipContext c;
    c.codSubvoce = "TFRED";
    // The context keeps plain pointers to these locals, which must stay alive through both calls.
    c.wrappers = &wrappers;
    c.chiavi = &keys;
    c.libraries = Variant::nothing();
    // Stands in for the database: it records the statement with its first value and captures campo
    // by reference, so changing campo later changes the answer of the next query.
    c.query = [&](const std::string& sql, const std::vector<Variant>& values) {
        asked.push_back(sql + " | " + vb::CStr(values.at(0)));
        auto rs = ado::Recordset::create();
        rs->Fields().Append("cod_subvoce", ado::DataType::VarWChar, 20);
        rs->Fields().Append("cod_campo", ado::DataType::VarWChar, 40);
        rs->Open();
        // An empty campo gives an open recordset with no rows, which is how the missing
        // configuration is played.
        if (!campo.empty()) rs->appendRow({Variant("TFRED"), Variant(campo)});
        return rs;
    };
    Variant voip = Variant::nothing();
    AvviaVoip(*f, c, voip);
    EXPECT_EQ(asked, (std::vector<std::string>{std::string(kSqlVoip) + " | TFRED"}));
    EXPECT_EQ(vb::textOf(getProperty(voip, "Chiamate")), "AvviaRichiamata(0212345678)\n");
    EXPECT_FALSE(f->enabled());  // the call component gives the window back

    // No configuration: the call starts with an empty value, which the component refuses.
    campo.clear();
    // The first call left the window disabled. It is enabled again here so that the last check
    // reflects what the refused call does.
    f->setEnabled(true);
    test::expectError([&] { AvviaVoip(*f, c, voip); }, vberr::InvalidCall);
    EXPECT_TRUE(f->enabled());
}

}  // namespace
}  // namespace orv::printjob
