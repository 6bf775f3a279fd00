// The macro binding ORVURIva.clsVBIva of the VAT-code maintenance with a real
// macro project: the recording macro library, loaded through the macro
// descriptor by the macro activator. The relays of every field event, the
// form-level Pre/Post rule with its cancels, the currency data's decimals
// events, the services offered to macro code, and what a library that does
// not load or a macro that raises does.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/vb.h"
#include "platform/forms/field_wrapper.h"
#include "platform/forms/toolbar.h"
#include "tests/forms/macro_fixture.h"
#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using forms::mb::OK;
using forms::WrapperKind;

// These HRESULTs have the top bit set, so they do not fit a positive int32_t; the cast gives the
// negative number that ComError::number() is compared with. This one marks a project that could
// not be attached.
constexpr int32_t kAttaccoFallito = static_cast<int32_t>(0x80041453);
// The number a start fails with when the project sets the cancel flag of its start event.
constexpr int32_t kAvvioAnnullato = static_cast<int32_t>(0x80041439);

// Exact match of a whole entry, used with the bare event names; `mentions` below looks for a
// substring instead, for log lines that carry arguments and for message texts.
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
bool mentions(const std::vector<std::string>& v, const std::string& s) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
}

// Starts the maintenance with a macro project attached and reads back what the project saw. A test
// writes its rules first, then starts the form, then compares the event log with what it expects.
class Macros : public MaintenanceTest {
protected:
    // A fatal assertion in the base SetUp returns from that function alone, so the check is needed
    // to keep the lines below from using members the base did not get to set.
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (HasFatalFailure()) return;
        // Macros are enabled and the macro system is registered before any start. The key given
        // here is the one the toolbar test uses to fetch the same object and change its mode.
        letProperty(info_, "VBAAbilitato", Variant(true));
        callWith(libraries_, "Aggiungi", {Variant("ORVSystem_clsVbaSystem"), Variant(CreateObject("ORVSystem.clsVbaSystem"))});
        ::unsetenv("ORV_TEST_MACRO_VERSION");
        // No rule is in force until a test sets its own, so one left by an earlier test cannot
        // cancel this one's start.
        macroRules("");
    }
    // The descriptor of a project named after its library.
    static Variant descriptor(const std::string& library) {
        // The project's name is the file name without directory and extension, while Libreria
        // keeps the path as given, so that a relative or missing path reaches the activator
        // unchanged.
        Variant d(CreateObject("ORVSystem.clsVbaGest"));
        letProperty(d, "Name", Variant(std::filesystem::path(library).stem().string()));
        letProperty(d, "Libreria", Variant(library));
        return d;
    }
    // Starts on a new record with the given descriptor as the last argument. When the start
    // raises, the second call is not reached and formVar_ keeps its former value, which is why the
    // tests of refused starts ask for `form() && form()->loaded()`.
    void startNewWith(const Variant& vbaGest) {
        Variant bag = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(callbackVar_), Variant(kSubVoce), Variant(""), Variant::byRef(libraries_), Variant(""),
                               Variant(""), Variant::nothing(), Variant::nothing(), Variant::byRef(bag), vbaGest};
        call(entry_, "AvviaNuovo", a);
        formVar_ = call(entry_, "UserForm");
    }
    // The rules are written before the start because the start itself raises events, VBAAvviaNuovo
    // among them, that a rule may have to cancel.
    void startNewWithMacros(const std::string& rules) {
        macroRules(rules);
        startNewWith(descriptor(macroLibrary().string()));
    }
    // The counterpart for a stored record: the code becomes the correlation keys, and the start is
    // Avvia, with an argument list of its own that also ends with the descriptor.
    void startOnWithMacros(const std::string& code, const std::string& rules) {
        macroRules(rules);
        Variant keys = CorrelationTest::keys(code), bag = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(callbackVar_), Variant::byRef(keys), Variant(), Variant(kSubVoce), Variant(""),
                               Variant::byRef(libraries_), Variant(""), Variant(""), Variant::nothing(), Variant::nothing(),
                               Variant::byRef(bag), descriptor(macroLibrary().string())};
        call(entry_, "Avvia", a);
        formVar_ = call(entry_, "UserForm");
    }
    // The binding object the project was attached to, as the project sees it.
    static Variant binding() {
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking for
        // the binding cannot load the project by itself. The handle adds a reference, which the
        // dlclose below gives back; the function found through it stays callable because whoever
        // loaded the library still holds it.
        void* lib = ::dlopen(macroLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return Variant::nothing();
        auto host = reinterpret_cast<IDispatch* (*)()>(::dlsym(lib, "orv_test_macro_host"));
        ::dlclose(lib);
        // The project may have no host at this moment; that and a library not loaded both come
        // back as Nothing, so callers check holdsObject() before using the result.
        IDispatch* d = host ? host() : nullptr;
        return d ? Variant(Ref<IUnknown>(query<IUnknown>(d))) : Variant::nothing();
    }
    // Fills in a complete new rate and presses Save. The tests that follow it look for code 22 in
    // CA_IVA to learn whether the write took place.
    void saveNewCode() {
        type("txtcod_iva", "22");
        type("txtdes_iva", "Iva 22%");
        type("txtprc_iva", "22");
        tool("mnuSalva");
    }
};

// ---- Control event relays ------------------------------------------------------------------

// The control events as the event interface numbers them: kind, Post
// parameters ("&" by reference), the wrappers' Pre numbers (text; check and
// combo, 0 when they do not raise the kind), the macro Pre and Post DISPIDs.
struct KindRow {
    // The name shared by the pair: the macro event is "CtlVBA", then the stem, then Pre or Post.
    const char* stem;
    std::vector<std::string> params;
    // A wrapper's Post number is its Pre number plus one, so it is not stored. The macro numbers
    // follow no such rule and are both listed: ValidazioneCampo has Pre 1 and Post 2, the other
    // rows have Post one below Pre.
    DispId editPre, checkComboPre, macroPre, macroPost;
};
// Of these 17 kinds a text wrapper raises each one, giving 34 relays with Pre and Post. A check or
// combo has a number in 6 rows, giving 12.
const KindRow kKinds[] = {
    {"ValidazioneCampo", {"&b"}, 1, 1, 1, 2},
    {"AggiornamentoDaDipendenza", {"s", "v"}, 3, 5, 4, 3},
    {"DopoModificato", {}, 5, 3, 8, 7},
    {"EventoImpostaFiltroGestione", {"&o", "&o"}, 7, 0, 12, 11},
    {"EventoFineGestione", {"&b"}, 9, 0, 10, 9},
    {"Decodifica", {"&b"}, 11, 0, 6, 5},
    {"EventoLookUpImpostaFiltro", {"&o"}, 13, 0, 16, 15},
    {"EventoLookUpInizializza", {"&o"}, 15, 0, 18, 17},
    {"EventoLookUpTermina", {"&o"}, 17, 0, 22, 21},
    {"EventoLookUpInizio", {"&o"}, 19, 0, 20, 19},
    {"EventoLookUpFine", {"&o", "&i", "&i"}, 21, 0, 14, 13},
    {"GotFocus", {}, 23, 7, 24, 23},
    {"LostFocus", {}, 25, 9, 28, 27},
    {"KeyPress", {"&i"}, 27, 0, 30, 29},
    {"KeyDown", {"&i", "&i"}, 29, 0, 32, 31},
    {"KeyUp", {"&i", "&i"}, 31, 0, 34, 33},
    {"ImpostaChiaviDettaglioDipendente", {}, 33, 11, 26, 25},
};

// The value each parameter has before the event. It differs from the marker a rule assigns, so a
// write that reached the variable can be told from one that did not.
Variant initial(const std::string& p) {
    if (p == "&b") return Variant(false);
    if (p == "&i") return Variant(int16_t{1});
    if (p == "&o") return Variant::nothing();
    return Variant(p == "s" ? "origine" : "opzioni");
}
// The value a rule assigns, as rule text: False becomes true, 1 becomes 9, Nothing becomes an
// object. The by-value strings are assigned "cambiato", which must not come back.
std::string marker(const std::string& p) { return p == "&b" ? "true" : p == "&i" ? "9" : p == "&o" ? "oggetto" : "cambiato"; }
// Renders an initial argument as the project's log writes it. The object arguments of the relay
// test start empty, hence the fixed "Nothing".
std::string shown(const Variant& v) {
    if (v.isObject()) return "Nothing";
    return vb::CStr(v);
}

// Every macro assignment lands in the wrapper's variable, by-value arguments
// excepted; every relay raises its DISPID with the control's macro name last.
TEST_P(Macros, EveryRelayRaisesItsDispIdWithItsControlAndWritesBackByReference) {
    // One rule for each argument of each event. For ValidazioneCampo this gives
    // "CtlVBAValidazioneCampoPre set 0 true;", the same with index 1 for the cancel flag, and
    // "CtlVBAValidazioneCampoPost set 0 true;".
    std::string rules;
    for (const KindRow& k : kKinds) {
        for (const char* end : {"Pre", "Post"}) {
            const std::string name = std::string("CtlVBA") + k.stem + end;
            for (size_t i = 0; i < k.params.size(); ++i) rules += name + " set " + std::to_string(i) + " " + marker(k.params[i]) + ";";
            // The cancel flag exists in the Pre event alone and follows the kind's own parameters,
            // so its index equals their number.
            if (std::string(end) == "Pre") rules += name + " set " + std::to_string(k.params.size()) + " true;";
        }
    }
    startNewWithMacros(rules);
    Variant host = binding();
    ASSERT_TRUE(host.holdsObject());

    std::vector<std::string> expected;
    int relays = 0;
    const size_t before = macroEvents().size();  // the form's own events while it loaded
    Variant col = getProperty(host, "VBAColControlli");
    // The collection counts from 1, as VB collections do.
    for (int32_t c = 1; c <= vb::CLng(getProperty(col, "Count")); ++c) {
        Variant w = callWith(col, "Item", {Variant(c)});
        auto wrapper = query<forms::FieldWrapper>(w.asUnknown());
        ASSERT_TRUE(wrapper);
        const std::string control = vb::CStr(getProperty(w, "Name"));
        std::string macroName;
        // A macro knows a control by its name without underscores: txtcod_iva becomes txtcodiva.
        // The binding must offer the very same wrapper object under that name.
        for (char ch : control)
            if (ch != '_') macroName += ch;
        EXPECT_TRUE(getProperty(host, macroName).identical(w)) << macroName;
        for (const KindRow& k : kKinds) {
            // Check boxes and combos number their events differently from text fields. A zero
            // means this wrapper does not raise the kind, so there is nothing to relay.
            const DispId pre = wrapper->kind() == WrapperKind::Edit ? k.editPre : k.checkComboPre;
            if (!pre) continue;
            for (bool isPre : {true, false}) {
                // The variables are all in place before the first reference to one is taken;
                // adding to the vector later could move them and leave the references dangling.
                std::vector<Variant> vars;
                for (const auto& p : k.params) vars.push_back(initial(p));
                if (isPre) vars.push_back(Variant(false));
                std::vector<Variant> args;
                std::string line = std::to_string(isPre ? k.macroPre : k.macroPost) + " CtlVBA" + k.stem + (isPre ? "Pre" : "Post");
                for (size_t i = 0; i < vars.size(); ++i) {
                    // An index past the kind's parameters is the cancel flag, which is passed by
                    // reference as well.
                    const bool ref = i >= k.params.size() || k.params[i][0] == '&';
                    args.push_back(ref ? Variant::byRef(vars[i]) : vars[i]);
                    line += (i ? "|" : " ") + shown(vars[i]);
                }
                // The control's name closes the line, after a bar if there were arguments and
                // after a space if not: "1 CtlVBAValidazioneCampoPre False|False|txtcodiva", but
                // "7 CtlVBADopoModificatoPost txtcodiva".
                line += (vars.empty() ? " " : "|") + macroName;
                expected.push_back(line);
                wrapper->events().raise(isPre ? pre : pre + 1, args);
                ++relays;
                // After the event, a by-reference argument must hold the marker and a by-value one
                // its initial value, although the project assigned both.
                for (size_t i = 0; i < vars.size(); ++i) {
                    const std::string p = i < k.params.size() ? k.params[i] : "&b";
                    const Variant& got = args[i].deref();
                    if (p[0] == '&')
                        EXPECT_EQ(got.isObject() ? std::string("Nothing") : vb::CStr(got), p == "&b" ? "True" : p == "&i" ? "9" : "oggetto")
                            << line << " argument " << i;
                    else
                        EXPECT_EQ(vb::CStr(got), vb::CStr(initial(p))) << line << " by value";
                }
            }
        }
    }
    // 24 text wrappers with 34 relays and 22 checks and combos with 12 make 1080. The fixed total
    // catches a control or a number that dropped out, which the comparison of the two lists alone
    // would let pass.
    EXPECT_EQ(relays, 24 * 34 + 22 * 12);
    const std::vector<std::string> all = macroEvents();
    // Cuts off the events logged while the form loaded. What remains is compared in sequence, so a
    // relay raised twice, lost or out of order fails as well.
    const std::vector<std::string> relayed(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(relayed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(relayed[i], expected[i]);
}

// ---- Form-level events -----------------------------------------------------------------------

// A Pre handler's cancel skips the step alone: the Post event follows, and a
// macro that raises in a Pre event of a write is reported and vetoes it.
struct SaveCase {
    // One round of the save test: the rule in force, whether the record must reach the table, and
    // whether the user must see the macro's error.
    const char* name;
    const char* rules;
    bool saved;
    bool message;
};
// The cancel flag of VBASalvaPre is argument 12, that of the tool click argument 1. A macro that
// raises before the write stops it; one that raises in the Post event comes too late, so the
// record is there and the error is still shown.
const SaveCase kSaveCases[] = {
    {"NoRule", "", true, false},
    {"SavePreCancels", "VBASalvaPre set 12 true", false, false},
    {"ToolClickPreCancels", "VBAActGestioneToolClickPre set 1 true", false, false},
    {"SavePreRaises", "VBASalvaPre raise la macro rifiuta", false, true},
    {"SavePostRaises", "VBASalvaPost raise dopo il salvataggio", true, true},
};

TEST_P(Macros, APreCancelSkipsOnlyItsStepAndTheSavePairAlwaysCloses) {
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        // Each round saves the same code 22, so the previous round's record has to go first, or
        // the count below would find it.
        raw().execute("DELETE FROM CA_IVA", std::vector<Variant>{});
        forms::answers().clear();
        // An answer is scripted just for the rounds that show the error box.
        if (c.message) forms::answers().script(Variant(OK));
        startNewWithMacros(c.rules);
        saveNewCode();
        EXPECT_EQ(count("CA_IVA", "cod_iva = '22'"), c.saved ? 1 : 0);
        const auto names = macroEventNames();
        auto pre = std::find(names.begin(), names.end(), "VBASalvaPre"), post = std::find(names.begin(), names.end(), "VBASalvaPost");
        // With the click itself cancelled the save never begins, so its Pre event is absent from
        // the log, while the click's own Post event is still raised.
        if (std::string(c.name) == "ToolClickPreCancels") {
            EXPECT_EQ(pre, names.end());
            EXPECT_TRUE(mentions(macroEvents(), "36 VBAActGestioneToolClickPost mnuSalva"));
        } else {
            ASSERT_NE(pre, names.end());
            EXPECT_GT(post, pre);
            // The form's currency settings reach the pair (the seventh argument).
            for (const std::string& l : macroEvents())
                if (l.find(" VBASalva") != std::string::npos) {
                    std::vector<std::string> args;
                    // A log line is the number, the event name and the arguments joined by bars.
                    // Searching for the second space and stepping past it leaves the arguments
                    // alone, and index 6 is then the seventh.
                    std::stringstream in(l.substr(l.find(' ', l.find(' ') + 1) + 1));
                    for (std::string x; std::getline(in, x, '|');) args.push_back(x);
                    ASSERT_GT(args.size(), 6u) << l;
                    EXPECT_EQ(args[6], "<object>") << l;
                }
        }
        std::vector<std::string> texts = asked();
        EXPECT_EQ(mentions(texts, "Errore della macro"), c.message);
        // The macro's error box is titled as its window, not with the error's source.
        for (const forms::Question& q : forms::answers().asked())
            if (q.text.find("Errore della macro") != std::string::npos) {
                EXPECT_EQ(q.title, form()->caption());
            }
        // The form goes on: it still takes input and closes.
        EXPECT_TRUE(form()->loaded());
        focus("txtdes_iva");  // leaving the new rate sends the focus to the deductible share first
        type("txtdes_iva", "Ancora");
        // The description typed above leaves the form with changes, so closing may ask whether to
        // save them; No lets it close without a further write.
        forms::answers().script(Variant(forms::mb::No));
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        // Closing the form must also release the project, which logs this as Detach.
        EXPECT_TRUE(has(macroEventNames(), "Detach"));
    }
}

TEST_P(Macros, ADeleteVetoedByItsPreEventKeepsTheRecord) {
    addCode("10", "Iva 10%", 10);
    forms::answers().script(Variant(forms::mb::Yes));
    // Argument 9 is the cancel flag of the delete event. The confirmation is answered Yes
    // beforehand, so what keeps the record is the project's veto and not the user.
    startOnWithMacros("10", "VBACancellaPre set 9 true");
    tool("mnuElimina");
    EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 1);
    const auto names = macroEventNames();
    EXPECT_TRUE(has(names, "VBACancellaPre") && has(names, "VBACancellaPost"));
}

// Argument 10 of VBAAvviaNuovo is its cancel flag. The refusal has to reach the caller as an error
// with its own number, and the form must not get as far as being shown.
TEST_P(Macros, ACancelledStartFailsAndLoadsNoForm) {
    try {
        startNewWithMacros("VBAAvviaNuovo set 10 true");
        FAIL() << "the start went on";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), kAvvioAnnullato);
    }
    EXPECT_FALSE(form() && form()->loaded());
    EXPECT_FALSE(has(macroEventNames(), "VBAFormShow"));
}

TEST_P(Macros, ACancelledSincronizzaPreSkipsTheReadAndThePostStillClosesThePair) {
    addCode("10", "Iva 10%", 10);
    // A start on a record that was not read is an error for the form, which may show it before
    // raising; the OK answers that box.
    forms::answers().script(Variant(OK));
    EXPECT_THROW(startOnWithMacros("10", "VBASincronizzaPre set 9 true"), ComError);  // nothing was read: not found
    const auto names = macroEventNames();
    auto pre = std::find(names.begin(), names.end(), "VBASincronizzaPre"), post = std::find(names.begin(), names.end(), "VBASincronizzaPost");
    ASSERT_NE(pre, names.end());
    EXPECT_GT(post, pre);
    // With the read skipped there is no record to copy into the controls, so that later event must
    // be missing. The stored row is untouched.
    EXPECT_FALSE(has(names, "VBARecordAControlliPre"));
    EXPECT_EQ(count("CA_IVA", "cod_iva = '10'"), 1);
}

// The Pre event carries the currency, the three decimals and, at index 4, the cancel flag. Without
// the cancel the call returns True and the new decimals apply; with it the call returns False and
// they stay as they were.
TEST_P(Macros, TheCurrencyDataRaiseTheirDecimalsPairToTheProjectAndItsCancelSkipsTheChange) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        startNewWithMacros(cancel ? "VBACambiaImpostazioniDecimaliPre set 4 true" : "");
        const Variant valuta = prop("i_clsDatiValuta");
        ASSERT_TRUE(valuta.isObject());
        // COM identity is decided on the IUnknown pointer, so this proves that macros work on the
        // form's own currency object and not on a second one.
        EXPECT_EQ(getProperty(binding(), "GestValuta").asUnknown().get(), valuta.asUnknown().get());
        const bool changed = vb::CBool(
            callWith(valuta, "CambiaImpostazioniDecimali", {Variant("EUR"), Variant(int16_t{2}), Variant(int16_t{3}), Variant(int16_t{4})}));
        EXPECT_EQ(changed, !cancel);
        // The closing bar shows that another argument, the cancel flag, follows in the Pre event;
        // the Post line is looked up without it.
        EXPECT_TRUE(mentions(macroEvents(), "37 VBACambiaImpostazioniDecimaliPre EUR|2|3|4|"));
        EXPECT_EQ(mentions(macroEvents(), "38 VBACambiaImpostazioniDecimaliPost EUR|2|3|4"), !cancel);
        // The middle number, 3, is the one that ends up in NumDecImpCom; 0 is its value when the
        // change was skipped.
        EXPECT_EQ(vb::CInt(getProperty(valuta, "NumDecImpCom")), cancel ? 0 : 3);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    }
}

TEST_P(Macros, AQueryUnloadPreThatCancelsBothKeepsTheFormWithoutQuestionOrPost) {
    // Two rules on one event, for arguments 0 and 2. Together they stop both the form's own
    // closing step, with its question about the unsaved code, and the Post event.
    startNewWithMacros("VBAFormQueryUnloadPre set 0 true;VBAFormQueryUnloadPre set 2 true");
    type("txtcod_iva", "22");
    forms::answers().clear();
    tool("mnuChiudi");
    EXPECT_TRUE(form()->loaded());
    EXPECT_TRUE(asked().empty());
    const auto names = macroEventNames();
    EXPECT_TRUE(has(names, "VBAFormQueryUnloadPre"));
    EXPECT_FALSE(has(names, "VBAFormQueryUnloadPost"));
    // Even a forced close stays refused while the project answers; once it is
    // disconnected the close goes through. A form left loaded would keep its
    // binding, and the binding the form, past the test.
    callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    EXPECT_TRUE(form()->loaded());
    // Once the binding is disconnected the rules no longer apply, so the same call that was
    // refused above now unloads the form.
    callWith(binding(), "Disconnetti", {});
    callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    EXPECT_FALSE(form()->loaded());
}

// ---- Bad projects --------------------------------------------------------------------------

TEST_P(Macros, AProjectThatCannotServeFailsTheStartWithItsReasonShown) {
    // The scratch file goes beside the test's registry, so ORV_REGISTRY must be set by the time
    // this runs. The stream on the next line is a temporary that closes at the end of its
    // statement, and the text is on disk before a library is looked for.
    const auto dir = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path();
    std::ofstream(dir / "not_a_library.so") << "text";
    struct Case {
        std::string library, version, reason;
    };
    // The cases go from the path to the contents: a relative path, a missing file, a file that is
    // no library, a library without the entry point, and the good library made to differ in
    // version by the environment variable alone.
    const Case cases[] = {
        {"liborv_test_recording_macro.so", "", "non è assoluto"},
        {(dir / "missing.so").string(), "", "non esiste"},
        {(dir / "not_a_library.so").string(), "", "not_a_library.so"},
        {macroLibrary("no_entry").string(), "", "non esporta orv_macro_entry"},
        {macroLibrary().string(), "2", "versione"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        if (c.version.empty()) ::unsetenv("ORV_TEST_MACRO_VERSION");
        else ::setenv("ORV_TEST_MACRO_VERSION", c.version.c_str(), 1);
        forms::answers().clear();
        // One answer for the one box that gives the reason; the count of texts below makes sure
        // there was no second.
        forms::answers().script(Variant(OK));
        try {
            startNewWith(descriptor(c.library));
            FAIL() << "the start went on";
        } catch (const ComError& e) {
            // The number and source are the same whatever the cause; the cause itself is told
            // apart by the message shown.
            EXPECT_EQ(e.number(), kAttaccoFallito);
            EXPECT_EQ(e.source(), "VBA");
        }
        std::vector<std::string> texts = asked();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        EXPECT_FALSE(form() && form()->loaded());
    }
    ::unsetenv("ORV_TEST_MACRO_VERSION");
    EXPECT_EQ(count("CA_IVA"), 0);
}

TEST_P(Macros, AMacroThatRaisesInAFieldEventIsReportedAndTheFormGoesOn) {
    // The rule applies to the validation of whichever field raises it, so the box can come up
    // several times while the code is typed and saved; eight answers leave room for that.
    for (int i = 0; i < 8; ++i) forms::answers().script(Variant(OK));
    startNewWithMacros("CtlVBAValidazioneCampoPost raise errore di campo");
    saveNewCode();
    EXPECT_TRUE(mentions(asked(), "errore di campo"));
    // The Post event follows the validation, so its error is reported but does not keep the value
    // or the save from going through.
    EXPECT_EQ(des("22"), "Iva 22%");
}

TEST_P(Macros, WithoutADescriptorNoProjectIsAttachedAndNoEventRaised) {
    macroRules("");
    startNewWith(Variant::nothing());
    saveNewCode();
    EXPECT_EQ(des("22"), "Iva 22%");
    // Events are logged to this file, so its absence after a complete save shows that no project
    // was there to receive them.
    EXPECT_FALSE(std::filesystem::exists(macroLog()));
}

// ---- Services --------------------------------------------------------------------------------

TEST_P(Macros, TheServicesReachTheFormItsFieldsAndItsRights) {
    startNewWithMacros("");
    Variant host = binding();
    ASSERT_TRUE(host.holdsObject());
    EXPECT_TRUE(vb::CBool(getProperty(host, "Connected")));
    // The same 46 controls the relay test counts as 24 text fields and 22 checks and combos.
    EXPECT_EQ(vb::CLng(getProperty(getProperty(host, "VBAColControlli"), "Count")), 46);
    Variant macros = getProperty(host, "Macros");
    ASSERT_TRUE(macros.isArray());
    EXPECT_EQ(vb::CStr(macros.asArray().at(0)), "Registra");

    // SetFocusControllo knows a control by its macro name as written there, lower case and without
    // underscores. The control's own name and the upper-case spelling leave the focus elsewhere;
    // only the call after the loop moves it.
    for (const char* name : {"cboind_tipo_iva", "CBOINDTIPOIVA"}) {
        callWith(host, "SetFocusControllo", {Variant(std::string(name))});
        EXPECT_NE(form()->activeControl() ? form()->activeControl()->name() : "", "cboind_tipo_iva") << name;
    }
    callWith(host, "SetFocusControllo", {Variant("cboindtipoiva")});
    ASSERT_TRUE(form()->activeControl());
    EXPECT_EQ(form()->activeControl()->name(), "cboind_tipo_iva");

    // The variable goes in empty and comes back as a two-dimensional array whose second dimension
    // counts the errors. Equal bounds mean one entry, and row 0 holds its number.
    Variant errori;
    callWith(host, "NotificaLetturaNonConsentita", {Variant::byRef(errori)});
    ASSERT_TRUE(errori.isArray());
    EXPECT_EQ(errori.asArray().ubound(2) - errori.asArray().lbound(2), 0);
    EXPECT_EQ(vb::CLng(errori.asArray().at(0, errori.asArray().lbound(2))), static_cast<int32_t>(0x80041DB4));

    EXPECT_TRUE(vb::CBool(getProperty(host, "NuovoConsentito")));
    // The right to create records is offered to macros for writing too; the new value has to be
    // read back through the same property.
    letProperty(host, "NuovoConsentito", Variant(false));
    EXPECT_FALSE(vb::CBool(getProperty(host, "NuovoConsentito")));
    EXPECT_EQ(vb::CLng(getProperty(host, "ProgQueryUtente")), 0);

    // A tool added by a macro: identifier 100001, style 1 for a caption alone,
    // 3 with a picture (index 0); a missing picture is an error after the add.
    const std::filesystem::path picture = std::filesystem::path(std::getenv("ORV_REGISTRY")).parent_path() / "macro.bmp";
    std::ofstream(picture) << "BM";
    struct Case {
        const char* name;
        std::string path;
        int32_t style;
        bool refused;
    } cases[] = {{"mnuMacroUtente", "", 1, false},
                 {"mnuMacroImmagine", picture.string(), 3, false},
                 {"mnuMacroSenzaFile", picture.string() + ".manca", 3, true}};
    auto& bar = form()->control<forms::Toolbar>("actGestione");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Variant> args{Variant(c.name), Variant("Macro utente")};
        // Without a picture the argument is left out altogether and not passed as an empty string.
        if (!c.path.empty()) args.emplace_back(c.path);
        if (c.refused) {
            EXPECT_THROW(callWith(host, "AggiungiBottoneAToolBar", args), ComError);
        } else {
            callWith(host, "AggiungiBottoneAToolBar", args);
        }
        // Looked up after the refused call as well: the tool with the missing picture is on the
        // bar, with the caption, identifier and style of the one whose picture was found.
        const Variant added(bar.toolRef("tlbStandard", c.name));
        EXPECT_EQ(vb::CStr(getProperty(added, "Caption")), "Macro utente");
        EXPECT_EQ(vb::CLng(getProperty(added, "Id")), 100001);
        EXPECT_EQ(vb::CLng(getProperty(added, "Style")), c.style);
    }
    std::filesystem::remove(picture);
    // A tool added by a macro must raise the same click event as a built-in one, with its name as
    // the argument, or the macro could not respond to it.
    tool("mnuMacroUtente");
    EXPECT_TRUE(mentions(macroEvents(), "35 VBAActGestioneToolClickPre mnuMacroUtente"));
}

TEST_P(Macros, TheFirstActivationAloneShowsTheFormAndOnlyADebugStartEndsTheStart) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug start" : "plain start");
        Variant activator = callWith(libraries_, "Item", {Variant("ORVVBAIdeManager_clsVBA_Activator")});
        // Set on the activator before the start, which uses it up: the flag must read False again
        // afterwards, so a debug start does not carry over to the next one.
        letProperty(activator, "AvviaConDebug", Variant(debug));
        startNewWithMacros("");
        auto names = macroEventNames();
        const auto show = std::find(names.begin(), names.end(), "VBAFormShow");
        const auto post = std::find(names.begin(), names.end(), "VBAAvviaPost");
        ASSERT_NE(show, names.end());
        EXPECT_EQ(post != names.end(), debug);
        if (debug) {
            // In a debug start the Post event of the start comes before the form is shown; in a
            // plain start it is not raised at all.
            EXPECT_LT(post, show);
        }
        EXPECT_FALSE(vb::CBool(getProperty(activator, "AvviaConDebug")));
        form()->Activate();
        // Assigning the names anew invalidates `show` and `post`, so they must not be used past
        // this point. The count stays at one although the form was activated a second time.
        names = macroEventNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "VBAFormShow"), 1);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        // Chiamate is the activator's record of the calls made to it; unloading the form has to
        // close the project there too.
        EXPECT_NE(vb::CStr(getProperty(activator, "Chiamate")).find("ChiudiProgettoAttivo"), std::string::npos);
    }
}

// With macros the print launcher gets a descriptor of its own, for the
// launcher's ProgID, after the activator admitted it.
TEST_P(Macros, APrintHandsTheLauncherItsOwnAdmittedDescriptor) {
    addCode("22", "Iva 22%");
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query) VALUES (7, 'CAGSIVA', 'Codici IVA')", {});
    startOnWithMacros("22", "");
    letProperty(formVar_, "NomeReport", Variant("RPTIVA"));
    tool("mnuStampa");
    // The launcher also records its calls as text. "Avvia(" is six characters long, so its
    // arguments begin at + 6, separated by bars.
    const std::string launches = vb::CStr(getProperty(getProperty(formVar_, "i_objAvvioStampa"), "Chiamate"));
    const size_t at = launches.find("Avvia(");
    ASSERT_NE(at, std::string::npos) << launches;
    std::vector<std::string> args;
    std::istringstream in(launches.substr(at + 6));
    // The size is tested before the next read, so the loop stops at the tenth argument, the
    // descriptor, and whatever the launcher was called for afterwards is not mixed in.
    for (std::string a; args.size() < 10 && std::getline(in, a, '|');) args.push_back(a);
    ASSERT_EQ(args.size(), 10u) << launches;
    EXPECT_EQ(args[9], "<object>") << launches;
    Variant activator = callWith(libraries_, "Item", {Variant("ORVVBAIdeManager_clsVBA_Activator")});
    EXPECT_NE(vb::CStr(getProperty(activator, "Chiamate")).find("UserAttivabile"), std::string::npos);
    EXPECT_TRUE(mentions(macroEvents(), "VBAStampaPost"));
}

TEST_P(Macros, TheToolbarsMacroToolsFollowTheMacroSystemsMode) {
    struct Case {
        bool ide;
        std::vector<std::string> tools;
    } cases[] = {{false, {"mnu_VBA_MACRO"}}, {true, {"mnu_VBA_MACRO", "mnu_VBA_DEBUG", "mnuVBA_IDE"}}};
    // The mode is set before the start and put back after it, since the system object stays in the
    // libraries for the next round. The comparison also fixes the order of the tools on the bar.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ide ? "development mode" : "plain mode");
        Variant system = callWith(libraries_, "Item", {Variant("ORVSystem_clsVbaSystem")});
        letProperty(system, "ModalitaIDE", Variant(c.ide));
        startNewWithMacros("");
        std::vector<std::string> found;
        for (const auto& band : form()->control<forms::Toolbar>("actGestione").bands())
            for (const auto& t : band.tools)
                if (t->name.find("VBA") != std::string::npos) found.push_back(t->name);
        EXPECT_EQ(found, c.tools);
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
        letProperty(system, "ModalitaIDE", Variant(false));
    }
}

// ---- Starts from another program ------------------------------------------------------------

// The band tool a caller hands its related program: its name keys the caller's open programs.
class BandTool final : public DispatchObject<BandTool, IDispatch> {
public:
    // The description of the class is built on the first call and shared by later ones. Name is
    // its one member, which is what a caller reading the tool's key needs.
    static const ClassInfo& classInfo() {
        static const ClassInfo info = Members<BandTool>("BandTool", "", Guid{}, Guid{})
                                          .get("Name", {}, VarType::String, [](BandTool&, CallArgs&) { return Variant("CorCAGSIVA"); })
                                          .build();
        return info;
    }
};

using MacroStarts = Macros;

// Each start from another program raises its own event with its own
// arguments in their places, the form and the cancel flag last; the project
// may refuse the start through that flag.
TEST_P(MacroStarts, EachStartFromAnotherProgramRaisesItsEventWithItsOwnArguments) {
    addCode("10", "Iva 10%", 10);
    raw().execute("INSERT INTO SY_QUERY_VOCE (cdn_query, cod_subvoce, des_query) VALUES (7, 'CAGSIVA', 'Codici IVA')", {});
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    // Opens a menu row through the system database as a calling program would hold it, on the
    // test's own transaction object.
    auto menuRow = [&](const char* sql) { return callWith(db, "ApriRsSistema", {Variant::byRef(tx_), Variant(sql)}); };
    const char* kSubVoceRow = "SELECT * FROM SY_SUBVOCE WHERE cod_subvoce = 'CAGSIVA'";
    const char* kGridRow =
        "SELECT SY_SUBVOCE.*, SY_QUERY_VOCE.cdn_query, SY_QUERY_VOCE.des_parametri_us AS des_parametri_us_query FROM SY_SUBVOCE, "
        "SY_QUERY_VOCE WHERE SY_SUBVOCE.cod_subvoce = 'CAGSIVA' AND SY_QUERY_VOCE.cdn_query = 7";
    // The last two event arguments are the form, at count - 2, and the cancel flag, at count - 1.
    // The start's own arguments keep their index; its descriptor, the last, is not passed on, and
    // the form takes its place.
    struct Case {
        const char* start;
        const char* event;
        size_t count;                                    // the event's arguments, the form and the cancel flag included
        std::vector<std::pair<size_t, std::string>> at;  // arguments the event must carry where the event has them
    } cases[] = {
        {"AvviaGestioneRichiamata", "VBAAvviagestioneRichiamata", 14,
         {{1, "Fornitori"}, {4, "Z"}, {5, "<array>"}, {7, "rptProva"}, {8, "cod_iva <> ''"}, {12, "<object>"}}},
        {"AvviaGestioneRichiamataDaGriglia", "VBAAvviaGestioneRichiamataDaGriglia", 10,
         {{1, "Fornitori"}, {4, "<array>"}, {5, "frmURIva"}, {8, "<object>"}}},
        {"AvviaGestioneRichiamataDaToolbar", "VBAAvviaGestioneRichiamataDaToolbar", 14,
         {{1, "Fornitori"}, {3, "<object>"}, {4, "<array>"}, {7, "rptProva"}, {8, "cod_iva <> ''"}, {12, "<object>"}}},
    };
    for (const Case& c : cases) {
        for (const bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.start) + (refuse ? ", refused" : ""));
            // For an event of 14 arguments this gives "set 13 true". The event name has to match
            // the project's spelling exactly, including the lower-case g of
            // VBAAvviagestioneRichiamata.
            macroRules(refuse ? std::string(c.event) + " set " + std::to_string(c.count - 1) + " true" : "");
            // Each start gets a new entry object, so a refused one leaves nothing behind for the
            // next.
            entry_ = Variant(CreateObject(kEntry));
            const std::string start(c.start);
            // A start from a grid is handed a row that also carries the query's number and
            // parameters; the other two get the plain menu row.
            Variant row = menuRow(start.ends_with("Griglia") ? kGridRow : kSubVoceRow), keys = CorrelationTest::keys("10");
            Variant bag = Variant::nothing(), vbaGest = descriptor(macroLibrary().string());
            Variant open(CreateObject("ORVClientApp.clsCollection")), grid(CreateObject("ORVClientApp.clsCollection"));
            Variant tool(Ref<IUnknown>(query<IUnknown>(make<BandTool>().get())));
            std::vector<Variant> a;
            if (start == "AvviaGestioneRichiamata")
                a = {Variant::byRef(callbackVar_), Variant("Fornitori"), Variant::byRef(row), Variant::nothing(), Variant("Z"),
                     Variant::byRef(keys), Variant::byRef(libraries_), Variant("rptProva"), Variant("cod_iva <> ''"), Variant::nothing(),
                     Variant::nothing(), Variant::byRef(bag), vbaGest};
            else if (start == "AvviaGestioneRichiamataDaGriglia")
                a = {Variant::byRef(callbackVar_), Variant("Fornitori"), Variant::byRef(row), Variant::byRef(grid), Variant::byRef(keys),
                     Variant("frmURIva"), Variant::byRef(libraries_), Variant::byRef(bag), vbaGest};
            else
                a = {Variant::byRef(callbackVar_), Variant("Fornitori"), Variant::byRef(row), tool, Variant::byRef(keys),
                     Variant::byRef(open), Variant::byRef(libraries_), Variant("rptProva"), Variant("cod_iva <> ''"), Variant::nothing(),
                     Variant::nothing(), Variant::byRef(bag), vbaGest};
            try {
                call(entry_, c.start, a);
                EXPECT_FALSE(refuse) << "the project's cancel did not refuse the start";
            } catch (const ComError& e) {
                EXPECT_TRUE(refuse) << e.description();
                EXPECT_EQ(e.number(), kAvvioAnnullato);
            }
            // Read after a refusal too, where there may be no form, hence the null checks on
            // form() below.
            formVar_ = call(entry_, "UserForm");
            if (!refuse) {
                ASSERT_TRUE(form() && form()->loaded());
                EXPECT_EQ(textOf("txtcod_iva"), "10");
            }
            std::string line;
            // The spaces around the name keep a shorter event name from matching a longer one that
            // begins with it. The last match is kept.
            for (const std::string& l : macroEvents())
                if (l.find(std::string(" ") + c.event + " ") != std::string::npos) line = l;
            ASSERT_FALSE(line.empty()) << "the event was not raised";
            std::vector<std::string> args;
            std::stringstream in(line.substr(line.find(c.event) + std::string(c.event).size() + 1));
            for (std::string x; std::getline(in, x, '|');) args.push_back(x);
            ASSERT_EQ(args.size(), c.count) << line;
            for (const auto& [i, expected] : c.at) EXPECT_EQ(args[i], expected) << "argument " << i << " of " << line;
            EXPECT_EQ(args[c.count - 2], "<object>") << line;  // the form
            if (form() && form()->loaded()) callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
            // Lets go of this round's form before the next entry object is created.
            formVar_ = Variant::nothing();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Macros, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
// MacroStarts is an alias of the same fixture, but GoogleTest registers a suite by the name
// written in TEST_P, so it needs an instantiation of its own to run.
INSTANTIATE_TEST_SUITE_P(Engines, MacroStarts, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
