/*
 * Builds the company-utilities window from the kUtilities table and moves its check-box states to
 * and from the controls bag. CreaControlli lays out frames and boxes, then binds a wrapper to each
 * box and sets its properties; RegoleCaricamento hides the boxes whose modules are inactive. Slot
 * i of i_arrClassiVisuali belongs to row i of kUtilities, and the index loops rely on that
 * pairing. Ticking a main box enables its dependent through DopoModificato, which copiaParametri_
 * silences while ParametriToControlli fills the boxes. ControlliToParametri goes the other way and
 * writes one text flag per key.
 */
#include "forms/utilities/utilities_form.h"

#include "forms/fields/builder.h"
#include "forms/common/late_binding.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"
#include "platform/forms/control.h"
#include "platform/forms/tab_control.h"
#include "suite/grids/grids.h"

namespace orv::companyutilities {

using namespace orv::vb;
using forms::FieldWrapper;
using forms::Frame;
using forms::TabControl;
using forms::WrapperEvent;
using latebound::asVariant;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

const printjob::PrintJobDescriptor kFrmUrUtilitaAzi{
    .formName = "frmUrUtilitaAzi",
    .component = kComponente,
    .classeElabora = "ORVBGUtilitaAzi.clsElabora",
    .classeCorrelazione = "ORVBGUtilitaAzi.clsCrUtilitaAzi",
    .classeMultiAzi = "",
    .multiAzi = false,
    .solaLettura = false,
    .puntatoreMouse = true,
    .versione = "1.0.0",
};

const printjob::EntryDescriptor kClsUrUtilitaAzi{"clsUrUtilitaAzi", kComponente,
                                                 guid("{4B7E2C90-1D3F-4A6B-8E5C-9F0A1B2C3D41}"),
                                                 guid("{4B7E2C90-1D3F-4A6B-8E5C-9F0A1B2C3D42}"),
                                                 [] { return Ref<printjob::PrintJobForm>(make<frmUrUtilitaAzi>()); }};

const ClassInfo& clsUrUtilitaAzi::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrUtilitaAzi);
    return info;
}

namespace {
Variant object(FieldWrapper* w) { return asVariant(w); }

using fields::Kind;
// The three frames of the first page; the third stands in a frame without a border.
constexpr fields::Field kRiquadri[] = {
    {.control = kProgressivi, .kind = Kind::Frame, .at = {240, 420, 3765, 5085}, .caption = "Ricostruzione progressivi"},
    {.control = kCancellazione, .kind = Kind::Frame, .at = {4140, 420, 3585, 1545}, .caption = "Cancellazione"},
    {.control = "FrametabStampaElab_0", .kind = Kind::Frame, .at = {120, 420, 7700, 5100}, .border = false},
    {.control = kRicostruzione, .kind = Kind::Frame, .container = "FrametabStampaElab_0", .at = {4020, 1620, 3585, 3465},
     .caption = "Ricostruzione"},
};
}  // namespace

// Finds the row by key and returns the wrapper at the same index. Callers that dereference the
// result directly, such as DopoModificato, rely on the wrappers having been created and on the key
// being in the table.
FieldWrapper* frmUrUtilitaAzi::cv(std::string_view key) const {
    for (size_t i = 0; i < kUtilities.size(); ++i)
        if (kUtilities[i].key == key) return i_arrClassiVisuali[i].get();
    return nullptr;
}

// The three frames of the first page and their boxes, as designed; then the
// boxes' wrappers.
void frmUrUtilitaAzi::Form_Initialize() {
    PrintJobForm::Form_Initialize();
    move({0, 0, 8130, 7050});
}

void frmUrUtilitaAzi::CreaControlli() {
    auto& tab = control<TabControl>("tabStampaElab");
    tab.page(1).caption = "Parametri aggiuntivi";
    tab.setGeometry({60, 60, 7880, 5700});
    control("fragestione").setGeometry({0, 400, 8000, 5800});
    // The frames go in before the boxes, since each row of kUtilities names one of them as its
    // container. Within kRiquadri, FrametabStampaElab_0 likewise stands before the kRicostruzione
    // frame placed inside it.
    fields::addControls(*this, tab, kRiquadri);
    // The frames of the other pages: an empty one and those of the user query's
    // report-parameter and selection grids.
    addIn<Frame>(&tab, 1, "FrametabStampaElab_1", "").setBorder(false);
    auto& stampa = addIn<Frame>(&tab, 2, "FrametabStampaElab_2", "");
    stampa.setBorder(false);
    addIn<grids::usrGrigliaParametri>(&stampa, -1, "usrGrigliaParametri1").setGeometry({0, 0, 7500, 4695});
    auto& selezioni = addIn<Frame>(&tab, 3, "FrametabStampaElab_3", "");
    selezioni.setBorder(false);
    auto& griglia = addIn<grids::usrGrigliaSelezioni>(&selezioni, -1, "usrGrigliaSelezioni1");
    griglia.setGeometry({0, 0, 7500, 4635});
    // Must match the page its frame was given above, 3; the next line must match the name of the
    // tab control.
    griglia.sezionetab = 3;
    griglia.tabproprietario = "tabStampaElab";
    fields::addControls(*this, tab, kUtilities);
    CreaClassiVisuali();
    ImpostaClassiVisuali();
}

void frmUrUtilitaAzi::CreaClassiVisuali() {
    i_arrClassiVisuali = {};
    i_astrNomiClassiVisuali = {};
    // Each box is bound, then handed the state manager.
    fields::WrapperServices servizi = wrapperServices();
    for (const Utility& u : kUtilities) {
        Ref<FieldWrapper> w = fields::makeWrapper(*this, u, &servizi);
        // Every change raises DopoModificato, also one made by code, so that
        // the dependent boxes follow their main box whoever ticks it (but for
        // the copy of the controls bag's flags into the boxes).
        w->changeEventsFromCode = true;
        // The counter starts at 0 and rises once per row, which puts row i in slot i; cv and the
        // index loops depend on it. The array has 29 places for 28 rows, so the last stays an
        // empty Ref.
        i_arrClassiVisuali[static_cast<size_t>(i_intNumClassiVisuali)] = w;
        i_astrNomiClassiVisuali[static_cast<size_t>(i_intNumClassiVisuali)] = std::string(u.key);
        ++i_intNumClassiVisuali;
    }
    // Runs after the wrappers exist, because cv must find each main box. The handler keeps a
    // reference to d, which outlives the loop because d is an element of the namespace-level
    // kDependencies and not a copy.
    for (const Dependency& d : kDependencies) {
        auto sink = make<HandlerSink>();
        FieldWrapper* main = cv(d.main);
        sink->on(main->numbers(WrapperEvent::DopoModificato).own, "DopoModificato",
                 [this, &d](std::span<Variant>) { DopoModificato(d); });
        main->events().connect(query<IUnknown>(sink));
    }
}

void frmUrUtilitaAzi::ImpostaClassiVisuali() {
    ImpostaToolbarStampeElab();
    Variant tab = asVariant(&control<TabControl>("tabStampaElab"));
    const Variant barra = cvstaBarraStato ? asVariant(cvstaBarraStato.get()) : Variant::nothing();
    for (size_t i = 0; i < kUtilities.size(); ++i) {
        const Utility& u = kUtilities[i];
        Variant o = object(i_arrClassiVisuali[i].get());
        letProperty(o, "CampoDatabase", Variant(false));
        setProperty(o, "BarraStato", barra);
        setProperty(o, "ControlloTab", tab);
        letProperty(o, "NumeroTab", Variant(u.tab()));
        letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        letProperty(o, "Enabled", Variant(u.enabled));
        letProperty(o, "Etichetta", Variant(std::string(u.label)));
        letProperty(o, "NomeCampo", Variant(""));
        letProperty(o, "DescrizioneCampo", Variant(std::string(u.label)));
        letProperty(o, "ToolTip", Variant(std::string(u.hint)));
        // Visible is written only to hide: flg_utilita_saldiIVA_sto, with both state flags false,
        // starts hidden and disabled.
        if (!u.visible) letProperty(o, "Visible", Variant(false));
    }
}

// A box whose modules are not active for the company is hidden and disabled.
void frmUrUtilitaAzi::RegoleCaricamento() {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    Variant info = service("ORVSystem_clsInfoSystem");
    const auto active = [&](std::string_view modules) {
        return CBool(callWith(util, "ModuloAttivo", {Variant(std::string(modules)), byRef(info)}));
    };
    for (size_t i = 0; i < kUtilities.size(); ++i) {
        // A row with no module text passes without a call to ModuloAttivo. The loop only takes
        // boxes away: it never shows one again, and it leaves the value of a hidden box as it was,
        // so ControlliToParametri still sends that value.
        if (offered(kUtilities[i], active)) continue;
        FieldWrapper& w = *i_arrClassiVisuali[i];
        w.control().setVisible(false);
        w.control().setEnabled(false);
    }
}

void frmUrUtilitaAzi::DopoModificato(const Dependency& d) {
    // During the copy from the bag each box takes its own stored flag; reacting here would reset
    // and disable a dependent in mid-copy.
    if (copiaParametri_) return;
    FieldWrapper& dependent = *cv(d.dependent);
    if (cv(d.main)->Value() == 1) {
        dependent.control().setEnabled(true);
    } else {
        // Cleared before it is disabled, so a box the user can no longer untick does not stay at
        // 1: unticking flg_utilita_cont also sets flg_utilita_cont_chiusi to 0. No dependent is
        // itself a main in kDependencies, so this change sets off no further handler.
        dependent.setValue(0);
        dependent.control().setEnabled(false);
    }
}

// Every box as "1"/"0" under its key. Without the open-items module nothing
// can use an open item, so the deletion of unused ones always runs; a box
// hidden for another reason (a user's layout) goes with the value it holds.
void frmUrUtilitaAzi::ControlliToParametri() {
    for (size_t i = 0; i < kUtilities.size(); ++i) {
        const std::string flag = i_arrClassiVisuali[i]->Value() != 0 ? "1" : "0";
        callWith(controlli_, "ImpostaValore", {Variant(std::string(kUtilities[i].key)), Variant(flag)});
    }
    // The loop has already stored the box's own value. If the box is visible that value stands;
    // the module is asked about only when it is hidden.
    if (cv(kCancPartite)->control().visible()) return;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    Variant info = service("ORVSystem_clsInfoSystem");
    // With PARTITE inactive, RegoleCaricamento hid the box and the loop stored, say, "0"; this
    // call replaces it with "1" under the same key.
    if (!CBool(callWith(util, "ModuloAttivo", {Variant(std::string(kModuloPartite)), byRef(info)})))
        callWith(controlli_, "ImpostaValore", {Variant(std::string(kCancPartite)), Variant("1")});
}

void frmUrUtilitaAzi::ParametriToControlli() {
    copiaParametri_ = true;
    // The destructor lowers the flag on every way out, also when a read from the bag or the text
    // conversion throws. A flag left up would stop the dependent boxes from following their main
    // box afterwards.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{copiaParametri_};
    for (size_t i = 0; i < kUtilities.size(); ++i) {
        const Variant v = callWith(controlli_, "Valore", {Variant(std::string(kUtilities[i].key))});
        i_arrClassiVisuali[i]->ValoreTesto(CStr(v));
    }
}

// The pages: the utilities, the query's parameters and selections when its
// grids have them; never the extra-parameters page nor the company page.
void frmUrUtilitaAzi::ImpostaTab(bool ricarica) {
    auto& tab = control<TabControl>("tabStampaElab");
    ImpostaPagineGriglie(tab, ricarica);
    // No session or caller rule here; the page four from the end is disabled as well as hidden.
    if (const int16_t n = tab.tabs(); n >= 4) {
        // With five pages numbered from 0, n - 4 is 1, the page CreaControlli captions "Parametri
        // aggiuntivi". With fewer than four pages the index would be negative, hence the test.
        tab.page(n - 4).enabled = false;
        tab.page(n - 4).visible = false;
    }
    // Called once the page above is hidden. VisibilitaTab is a copy of i_strTabVisibili and has to
    // be taken after this call.
    MappaPagine(tab);
    VisibilitaTab = i_strTabVisibili;
}

void frmUrUtilitaAzi::Form_Unload(int16_t& Cancel) {
    // The base unloads first, while classiVisuali() still returns live wrappers; only then are
    // they released.
    PrintJobForm::Form_Unload(Cancel);
    releaseWrappers(i_arrClassiVisuali);
}

const ClassInfo& frmUrUtilitaAzi::info() const {
    static const ClassInfo table = [] {
        using T = frmUrUtilitaAzi;
        auto self = [](forms::Form& f) -> T& { return static_cast<T&>(f); };
        Members<forms::Form> m("frmUrUtilitaAzi", "", Guid{}, Guid{});
        printjob::addSteps<T>(m, {{"ControlliToParametri", &T::ControlliToParametri},
                                  {"ParametriToControlli", &T::ParametriToControlli}});
        m.get("ControlliUser", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) { return self(f).controlli_; });
        m.get("GrigliaVisibile", {}, VarType::Boolean, [self](forms::Form& f, CallArgs&) { return Variant(self(f).GrigliaVisibile); });
        m.get("VisibilitaTab", {}, VarType::String, [self](forms::Form& f, CallArgs&) { return Variant(self(f).VisibilitaTab); });
        m.get("i_astrNomiClassiVisuali", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) {
            // The bounds are inclusive, 0 to 28, which gives 29 elements; the last carries an
            // empty name here and Nothing in the wrapper array below.
            SafeArray names(0, static_cast<int32_t>(kUtilities.size()));
            for (size_t i = 0; i < self(f).i_astrNomiClassiVisuali.size(); ++i)
                names.set(static_cast<int32_t>(i), Variant(self(f).i_astrNomiClassiVisuali[i]));
            return Variant(std::move(names));
        });
        m.get("i_aobjClassiVisuali", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) {
            SafeArray wrappers(0, static_cast<int32_t>(kUtilities.size()));
            for (size_t i = 0; i < self(f).i_arrClassiVisuali.size(); ++i) {
                FieldWrapper* w = self(f).i_arrClassiVisuali[i].get();
                wrappers.set(static_cast<int32_t>(i), w ? object(w) : Variant::nothing());
            }
            return Variant(std::move(wrappers));
        });
        return printjob::printJobTable("frmUrUtilitaAzi", guid("{4B7E2C90-1D3F-4A6B-8E5C-9F0A1B2C3D43}"),
                                       m.build().membersToJoin());
    }();
    return table;
}

}  // namespace orv::companyutilities
