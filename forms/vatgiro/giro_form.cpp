/*
 * Drives the window that prints or posts the VAT settlement transfers for a range of months or
 * quarters and, in a multi-company session, a range of companies. One constant table of control
 * rows places the controls, orders the wrappers and names the values exchanged with the parameter
 * bag. On load the controls are made, then their wrappers, then the settings, and
 * RegoleCaricamento fills the lists and default periods; a start with caller kind "P" lays the
 * settlement's period over them and locks it. Afterwards changes of periodicity, period and flags
 * run through the DopoModificato handlers into CalcolaDataRegistrazione, which sets the posting
 * date. Most methods find their fields through the wrappers in tutti_, which Form_Unload empties.
 */
#include "forms/vatgiro/giro_form.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "forms/fields/builder.h"
#include "forms/common/late_binding.h"
#include "forms/printjob/group_processing.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/gest_stato.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"
#include "suite/grids/grids.h"
#include "suite/interfaces/giro_keys.h"
#include "suite/interfaces/parameter_bag.h"
#include "suite/interfaces/service_query.h"

namespace orv::vatgiro {

using namespace orv::vb;
using forms::FieldWrapper;
using forms::WrapperKind;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

const printjob::PrintJobDescriptor kFrmUrGenGiroIva{
    .formName = "frmUrGenGiroIva",
    .component = "ORVURGenGiroIva.clsUrGenGiroIva",
    .classeElabora = "ORVBGGenGiroIva.clsElabora",
    .classeCorrelazione = "ORVBGGenGiroIva.clsCrGenGiroIva",
    .classeMultiAzi = "ORVBGGenGiroIva.clsMultiAzi",
    .multiAzi = true,
    .solaLettura = false,
};

const printjob::EntryDescriptor kClsUrGenGiroIva{"clsUrGenGiroIva", "ORVURGenGiroIva.clsUrGenGiroIva",
                                                 guid("{6ED2B6AD-E816-49E5-A939-07456FAD2E50}"),
                                                 guid("{5AEC51F7-1268-4D59-8AE1-AEC4302D3147}"),
                                                 [] { return Ref<printjob::PrintJobForm>(make<frmUrGenGiroIva>()); },
                                                 // The VAT settlement opens the window as its own program's form.
                                                 "P"};

const ClassInfo& clsUrGenGiroIva::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrGenGiroIva);
    return info;
}

namespace {

constexpr int32_t kSessioneMultiAzienda = 8;

// The window's controls top to bottom as designed: page 0 (on the page or in
// one of its two frames) and the company page. A page's controls start below
// the strip of tabs (360 twips). The check boxes stand in the order the window
// shows them, which is not their order of registration: `order` gives the
// wrappers' creation order, the company codes each followed by their label and
// description box.
constexpr std::string_view kRiquadroPeriodi = "FrmPeriodi", kRiquadroParametri = "FrmParametriElab";
using fields::Field;
using fields::Kind;
using fields::Text;
// clang-format off
constexpr Field kControlli[] = {
    {.control = "lblind_tipo_elab", .kind = Kind::Label, .at = {120, 540, 2160, 255}, .caption = "Tipo di elaborazione"},
    {.control = "cboind_tipo_elab", .kind = Kind::Combo, .at = {2400, 480, 3495, 315}, .label = giro::ind_tipo_elab.label, .hint = "Indicare il tipo di elaborazione", .key = giro::ind_tipo_elab.key, .list = 731, .order = 0},
    {.control = "lblind_period_iva", .kind = Kind::Label, .at = {120, 900, 2160, 255}, .caption = "Periodicità Iva"},
    {.control = "cboind_period_iva", .kind = Kind::Combo, .at = {2400, 840, 3495, 315}, .label = giro::ind_period_iva.label, .hint = "Indicare la periodicità Iva", .key = giro::ind_period_iva.key, .list = 439, .order = 1},
    {.control = "FrmPeriodi", .kind = Kind::Frame, .at = {120, 1260, 10035, 1095}, .caption = "Periodo da contabilizzare"},
    {.control = "lblperiodo_ini", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {120, 330, 1575, 255}, .caption = "Da mese/anno"},
    {.control = "cboindPeriodoLiq", .kind = Kind::Combo, .container = kRiquadroPeriodi, .at = {1740, 270, 1575, 315}, .label = giro::indPeriodoLiq.label, .hint = "Indicare il mese iniziale (per liq. mensili)", .key = giro::indPeriodoLiq.key, .list = 71, .listOption = true, .order = 2},
    {.control = "lblbarra_periodo_ini", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {3360, 330, 120, 255}, .caption = "/"},
    {.control = "txtind_anno_ini", .kind = Kind::Text, .container = kRiquadroPeriodi, .at = {3525, 285, 615, 285}, .label = giro::ind_anno_ini.label, .hint = "Indicare l'anno iniziale (per liq. mensili)", .key = giro::ind_anno_ini.key, .text = Text::Year, .length = 4, .order = 3},
    {.control = "lblperiodo_fin", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {4500, 330, 1575, 255}, .caption = "A mese/anno"},
    {.control = "cboindPeriodoLiq_fin", .kind = Kind::Combo, .container = kRiquadroPeriodi, .at = {6120, 270, 1575, 315}, .label = giro::indPeriodoLiq_fin.label, .hint = "Indicare il mese finale (per liq. mensili)", .key = giro::indPeriodoLiq_fin.key, .list = 72, .listOption = true, .order = 4},
    {.control = "lblbarra_periodo_fin", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {7740, 330, 120, 255}, .caption = "/"},
    {.control = "txtind_anno_fine", .kind = Kind::Text, .container = kRiquadroPeriodi, .at = {7905, 285, 615, 285}, .label = giro::ind_anno_fine.label, .hint = "Indicare l'anno finale (per liq. mensili)", .key = giro::ind_anno_fine.key, .text = Text::Year, .length = 4, .order = 5},
    {.control = "lbltrim_ini", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {120, 720, 1575, 255}, .caption = "Da trimestre/anno"},
    {.control = "cboind_trim_ini", .kind = Kind::Combo, .container = kRiquadroPeriodi, .at = {1740, 660, 1575, 315}, .label = giro::ind_trim_ini.label, .hint = "Indicare il mese iniziale (per liq. trimestrali)", .key = giro::ind_trim_ini.key, .list = 1056, .listOption = true, .order = 6},
    {.control = "Label3", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {3360, 720, 120, 255}, .caption = "/"},
    {.control = "txtind_anno_ini_trim", .kind = Kind::Text, .container = kRiquadroPeriodi, .at = {3525, 675, 615, 285}, .label = giro::ind_anno_ini_trim.label, .hint = "Indicare l'anno iniziale (per liq.trimestrali)", .key = giro::ind_anno_ini_trim.key, .text = Text::Year, .length = 4, .order = 7},
    {.control = "lbltrim_fine", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {4500, 720, 1575, 255}, .caption = "A trimestre/anno"},
    {.control = "cboind_trim_fin", .kind = Kind::Combo, .container = kRiquadroPeriodi, .at = {6120, 660, 1575, 315}, .label = giro::ind_trim_fin.label, .hint = "Indicare il mese finale (per liq.trimestrali)", .key = giro::ind_trim_fin.key, .list = 1057, .listOption = true, .order = 8},
    {.control = "Label1", .kind = Kind::Label, .container = kRiquadroPeriodi, .at = {7740, 720, 120, 255}, .caption = "/"},
    {.control = "txtind_anno_fine_trim", .kind = Kind::Text, .container = kRiquadroPeriodi, .at = {7905, 675, 615, 285}, .label = giro::ind_anno_fine_trim.label, .hint = "Indicare l'anno finale (per liq. trimestrali)", .key = giro::ind_anno_fine_trim.key, .text = Text::Year, .length = 4, .order = 9},
    {.control = "FrmParametriElab", .kind = Kind::Frame, .at = {120, 2460, 10035, 2475}, .caption = "Parametri elaborazione"},
    {.control = "chkflg_elab_contsem", .kind = Kind::Check, .container = kRiquadroParametri, .at = {120, 270, 9675, 255}, .caption = "Elabora anche contabilita' semplificate", .label = giro::flg_elab_contsem.label, .hint = "Indicare se si vogliono elaborare anche le contabilità semplificate", .key = giro::flg_elab_contsem.key, .order = 10},
    {.control = "chkflg_cont_intrim", .kind = Kind::Check, .container = kRiquadroParametri, .at = {120, 600, 9675, 255}, .caption = "Contabilizza anche interessi trimestrali", .label = giro::flg_cont_intrim.label, .hint = "Indicare se contabilizzare anche gli interessi trimestrali", .key = giro::flg_cont_intrim.key, .order = 12},
    {.control = "chkflg_cont_destrim", .kind = Kind::Check, .container = kRiquadroParametri, .at = {120, 930, 9675, 255}, .caption = "Contabilizza destinazione credito Iva annuale periodi intermedi al trimestre", .label = giro::flg_cont_destrim.label, .hint = "Contab. destinazione cred. IVA ann. in delega F24 dei mesi diversi da fine trim.", .key = giro::flg_cont_destrim.key, .order = 11},
    {.control = "chkflg_reg_fineliq", .kind = Kind::Check, .container = kRiquadroParametri, .at = {120, 1260, 9675, 255}, .caption = "Registra a fine periodo liquidazione", .label = giro::flg_reg_fineliq.label, .hint = "Indicare se registrare a fine periodo liquidazione", .key = giro::flg_reg_fineliq.key, .order = 13},
    {.control = "chkflg_reg_mese", .kind = Kind::Check, .container = kRiquadroParametri, .at = {120, 1590, 9675, 255}, .caption = "Registra entro il 16 del 1° mese / del 2° mese succ.", .label = giro::flg_reg_mese.label, .hint = "Indicare se registrare entro il 16 del 1° mese / del 2° mese successivo", .key = giro::flg_reg_mese.key, .order = 14},
    {.control = "lbldat_registrazione", .kind = Kind::Label, .container = kRiquadroParametri, .at = {120, 2010, 2160, 255}, .caption = "Data registrazione"},
    {.control = "txtdat_registrazione", .kind = Kind::Text, .container = kRiquadroParametri, .at = {2400, 1950, 1215, 285}, .label = giro::dat_registrazione.label, .hint = "Indicare la data alla quale eseguire la registrazione in Prima Nota dei giroconti", .key = giro::dat_registrazione.key, .text = Text::Date, .order = 15},
    {.control = "txtcod_azienda_da", .kind = Kind::Text, .page = 4, .at = {1515, 390, 720, 285}, .label = giro::cod_azienda_da.label, .hint = "Indicare un codice come limite inferiore alle aziende da elaborare", .key = giro::cod_azienda_da.key, .text = Text::Code, .length = 6, .lookup = {"SY_AZIENDE", kColonnaAzienda}, .zeroFill = "d_cod_anagra", .order = 16},
    {.control = "txtcod_azienda_a", .kind = Kind::Text, .page = 4, .at = {1515, 750, 720, 285}, .label = giro::cod_azienda_a.label, .hint = "Indicare un codice come limite superiore alle aziende da elaborare", .key = giro::cod_azienda_a.key, .text = Text::Code, .length = 6, .lookup = {"SY_AZIENDE", kColonnaAzienda}, .zeroFill = "d_cod_anagra", .order = 19},
    {.control = "txtdes_azienda_da", .kind = Kind::Text, .page = 4, .at = {2250, 390, 7631, 285}, .label = "Descrizione 255", .hint = "Descr. azienda da", .text = Text::Description, .length = 255, .enabled = false, .order = 18},
    {.control = "txtdes_azienda_a", .kind = Kind::Text, .page = 4, .at = {2250, 750, 7631, 285}, .label = "Descrizione 255", .hint = "Descr. azienda a", .text = Text::Description, .length = 255, .enabled = false, .order = 21},
    {.control = "lblcod_azienda_da", .kind = Kind::Label, .page = 4, .at = {45, 420, 1395, 255}, .caption = "Da Codice Azienda", .captionOf = "txtcod_azienda_da", .associated = true, .order = 17},
    {.control = "lblcod_azienda_a", .kind = Kind::Label, .page = 4, .at = {45, 780, 1485, 255}, .caption = "A Codice Azienda", .captionOf = "txtcod_azienda_a", .associated = true, .order = 20},
    {.control = "cmdRicercaAziende", .kind = Kind::Button, .page = 4, .at = {8424, 1140, 1485, 315}, .caption = "&Ricerca Aziende"},
    {.control = "cmdSelect", .kind = Kind::Button, .page = 4, .at = {60, 5274, 1485, 315}, .caption = "&Seleziona tutto", .hint = "Seleziona tutti gli archivi"},
    {.control = "cmdDeselect", .kind = Kind::Button, .page = 4, .at = {1890, 5274, 1485, 315}, .caption = "&Deseleziona tutto", .hint = "Deseleziona tutti gli archivi"},
};
// clang-format on
static_assert(fields::registersInOrder(kControlli, giro::kControlli), "the registered controls are the job's, in its order");
// The number comes from the job's own list of controls, and the assertion above ties that list to
// the rows here. A registered control added or moved on one side only stops the build, so the
// wrapper arrays can be sized from this value.
constexpr size_t kRegistrati = giro::kControlli.size();

// The wrapped rows in creation order, and the registered ones among them.
const std::vector<const Field*>& wrapped() {
    // The rows point into the constant table, so the pointers stay valid for the whole run and the
    // order is worked out only once.
    static const std::vector<const Field*> rows = fields::wrapperOrder(kControlli);
    return rows;
}
const std::vector<const Field*>& registrati() {
    // Filtering keeps the creation order, so position i in this list is also cell i of the two
    // wrapper arrays. The second company code, for instance, has order 19 but lands in cell 17,
    // because the labels and description boxes between are left out.
    static const std::vector<const Field*> rows = [] {
        std::vector<const Field*> out;
        for (const Field* f : wrapped())
            if (f->registered()) out.push_back(f);
        return out;
    }();
    return rows;
}

// The eight tools the processing type decides: enabled for a print run, or (mnuElabora) for a posting.
constexpr std::string_view kStrumentiStampa[] = {"mnuStampa", "mnuEseguiStampa", "mnuQueryEsporta", "mnuAnteprimaStampa",
                                                 "mnuSalvaStampa", "mnuInviaReport", "mnuImpostaStampante"};

// The nine period fields that a start from the VAT settlement locks.
constexpr std::string_view kPeriodi[] = {"cboind_period_iva", "cboindPeriodoLiq", "cboindPeriodoLiq_fin", "txtind_anno_ini",
                                         "txtind_anno_fine", "txtind_anno_ini_trim", "cboind_trim_ini", "cboind_trim_fin",
                                         "txtind_anno_fine_trim"};

}  // namespace

// Takes the marker out of a caption whatever its case and leaves the blanks around it: "Multi-Azi.
// Giro" becomes " Giro". A caption without the marker comes back unchanged.
std::string senzaMultiAzi(std::string caption) {
    static const std::string kTesto = "multi-azi.";
    auto lower = [](std::string s) {
        // The character goes to tolower as unsigned, since a negative char, such as an accented
        // letter in a single-byte code page, would be undefined behaviour there.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    // The search runs on a lowered copy, but the cut is made in the caption itself. This works
    // because lowering goes byte by byte and keeps each position. The copy is made afresh after
    // each cut, as the positions behind it have moved.
    for (size_t at = lower(caption).find(kTesto); at != std::string::npos; at = lower(caption).find(kTesto, at))
        caption.erase(at, kTesto.size());
    return caption;
}

frmUrGenGiroIva::frmUrGenGiroIva() : PrintJobForm(kFrmUrGenGiroIva) {
    setCaption("Contabilizzazione giroconti liquid. IVA");
    // Pages 0 and 1 are both "Parametri"; the giro's controls stand on the first.
    control<forms::TabControl>("tabStampaElab").page(1).caption = "Parametri";
    control("fragestione").setGeometry({0, 400, 10635, 6000});
    control("tabStampaElab").setGeometry({60, 60, 10515, 5880});
}

// The window's designed size, before anything reads it.
void frmUrGenGiroIva::Form_Initialize() {
    PrintJobForm::Form_Initialize();
    // The template's step runs first, so this size is the one that stays.
    move({0, 0, 10755, 7305});
}

const ClassInfo& frmUrGenGiroIva::info() const {
    static const ClassInfo table = [] {
        using T = frmUrGenGiroIva;
        // The cast is unchecked. It holds because this table is handed out only by this class's
        // own info().
        auto self = [](forms::Form& f) -> T& { return static_cast<T&>(f); };
        Members<forms::Form> m("frmUrGenGiroIva", "", Guid{}, Guid{});
        printjob::addSteps<T>(m, {{"ControlliToParametri", &T::ControlliToParametri}});
        // Reads the member itself instead of going through bag(), so asking for the property does
        // not create a bag.
        m.get("ControlliUser", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) { return self(f).controlli_; });
        // The wrapper of a control by its name, the labels' and description boxes' included (5 for a control without one).
        m.get("FieldWrapper", {param("a_strControllo", VarType::String)}, VarType::Object, [self](forms::Form& f, CallArgs& a) {
            // The IUnknown is obtained by a query and not by a cast. By COM's identity rule the
            // query gives the same pointer each time, so a caller can compare two answers for the
            // same control.
            return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(self(f).cv(CStr(a[0])).get()))));
        });
        m.get("GrigliaVisibile", {}, VarType::Boolean, [self](forms::Form& f, CallArgs&) { return Variant(self(f).GrigliaVisibile); });
        m.get("VisibilitaTab", {}, VarType::String, [self](forms::Form& f, CallArgs&) { return Variant(self(f).VisibilitaTab); });
        m.get("GrigliaAttiva", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) { return self(f).GrigliaAttiva; });
        return printjob::printJobTable("frmUrGenGiroIva", guid("{5AEC51F7-1268-4D59-8AE1-AEC4302D3148}"),
                                       m.build().membersToJoin());
    }();
    return table;
}

// Searches all the wrappers, labels and description boxes included, and raises an error instead of
// returning null, so callers use the result untested. It fails for every name before
// CreaClassiVisuali has run and after Form_Unload has emptied the list.
Ref<FieldWrapper> frmUrGenGiroIva::cv(std::string_view control) const {
    for (const auto& w : tutti_)
        if (w && w->Name() == control) return w;
    throw vbError(vberr::InvalidCall, "nessun campo " + std::string(control));
}

// Gives each field as text so that the rules can compare plain strings: a check box answers its
// state as digits, "0" or "1", and the other kinds answer the text of their value.
std::string frmUrGenGiroIva::valore(std::string_view control) const {
    Ref<FieldWrapper> w = cv(control);
    return w->kind() == WrapperKind::Check ? std::to_string(w->Value()) : textOf(w->Valore());
}
void frmUrGenGiroIva::imposta(std::string_view control, const Variant& v) { cv(control)->setValore(v); }
// Only state 1 counts as ticked; the grayed state 2 of a check box reads as not ticked.
bool frmUrGenGiroIva::spuntato(std::string_view control) const { return cv(control)->Value() == 1; }
// The change goes through the wrapper, so a tick that really changes raises the flag's own rule
// even though code made it.
void frmUrGenGiroIva::spunta(std::string_view control, bool v) { cv(control)->setValue(v ? 1 : 0); }
void frmUrGenGiroIva::abilita(std::string_view control, bool v) { cv(control)->control().setEnabled(v); }
bool frmUrGenGiroIva::abilitato(std::string_view control) const { return cv(control)->control().enabled(); }

// The bag is created on first use and returned by reference, so a caller that passes it on by
// reference hands over the form's own member.
Variant& frmUrGenGiroIva::bag() {
    if (!controlli_.holdsObject()) controlli_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    return controlli_;
}

// The indicator service of the session, through the interface that answers the lists by number.
indicators::ListeNumerate& frmUrGenGiroIva::indicatori() {
    // The interface is fetched once and kept until Form_Unload. A session without the service
    // raises the "object variable not set" error here and not at some later list call.
    if (!indicatori_) {
        const Variant s = service("ORVIndMTS_clsIndMTS");
        if (!s.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "ORVIndMTS_clsIndMTS");
        indicatori_ = require<indicators::ListeNumerate>(s.asUnknown());
    }
    return *indicatori_;
}

// An indicator list as [code, text] pairs: without the entries lacking a code when asked, never "14" in a month list.
Variant frmUrGenGiroIva::lista(int32_t numero, bool soloConCodice, bool senza14) {
    Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
    const Variant voci = indicatori().Lista(numero, tr, info);
    std::vector<Variant> items;
    // The collection counts from 1, unlike the array built below, which counts from 0.
    for (int32_t n = CLng(getProperty(voci, "Count")), k = 1; k <= n; ++k) {
        const Variant voce = callWith(voci, "Item", {Variant(k)});
        // The entry may arrive as a reference to an array, hence the deref. The array is used in
        // place, so the variant that holds it has to live until the end of the pass.
        const SafeArray& e = voce.deref().asArray();
        const std::string code = textOf(e.at(e.lbound()));
        if (code.empty() && soloConCodice) continue;
        if (senza14 && code == "14") continue;
        // An entry without a code stands for no restriction. It gets the text "Tutti" in place of
        // the service's own, and Null as its code.
        const std::string des = code.empty() ? std::string("Tutti") : textOf(e.at(e.lbound() + 1));
        items.push_back(Variant(SafeArray::of({code.empty() ? Variant(Null{}) : Variant(code), Variant(des)})));
    }
    // With no entries the upper bound below would come out as -1, so an array without cells is
    // returned here. Three entries give the bounds 0 to 2.
    if (items.empty()) return Variant(SafeArray(VarType::Variant));
    SafeArray out(0, static_cast<int32_t>(items.size()) - 1);
    for (size_t i = 0; i < items.size(); ++i) out.set(static_cast<int32_t>(i), items[i]);
    return Variant(std::move(out));
}

void frmUrGenGiroIva::connect(const Ref<FieldWrapper>& w, const std::string& c) {
    using Handler = void (frmUrGenGiroIva::*)();
    // The period lists go through ImpostaTipoRegistrazione because they also decide the two
    // registration flags; that method ends in the date rule. The year fields do not affect the
    // flags and go to the date rule directly.
    static const std::pair<std::string_view, Handler> kDopo[] = {
        {"cboind_tipo_elab", &frmUrGenGiroIva::cvcboind_tipo_elab_DopoModificato},
        {"cboind_period_iva", &frmUrGenGiroIva::cvcboind_period_iva_DopoModificato},
        {"cboindPeriodoLiq", &frmUrGenGiroIva::ImpostaTipoRegistrazione},
        {"cboindPeriodoLiq_fin", &frmUrGenGiroIva::ImpostaTipoRegistrazione},
        {"cboind_trim_ini", &frmUrGenGiroIva::ImpostaTipoRegistrazione},
        {"cboind_trim_fin", &frmUrGenGiroIva::ImpostaTipoRegistrazione},
        {"chkflg_reg_fineliq", &frmUrGenGiroIva::cvchkflg_reg_fineliq_DopoModificato},
        {"chkflg_reg_mese", &frmUrGenGiroIva::cvchkflg_reg_mese_DopoModificato},
        {"txtind_anno_ini", &frmUrGenGiroIva::CalcolaDataRegistrazione},
        {"txtind_anno_fine", &frmUrGenGiroIva::CalcolaDataRegistrazione},
        {"txtind_anno_ini_trim", &frmUrGenGiroIva::CalcolaDataRegistrazione},
        {"txtind_anno_fine_trim", &frmUrGenGiroIva::CalcolaDataRegistrazione},
    };
    auto sink = make<HandlerSink>();
    for (const auto& [control, handler] : kDopo)
        if (control == c)
            sink->on(w->numbers(forms::WrapperEvent::DopoModificato).own, "DopoModificato",
                     [this, h = handler](std::span<Variant>) { (this->*h)(); });
    // Only the two company codes can be looked up, so only they get the decoding and lookup
    // handlers.
    if (c == "txtcod_azienda_da" || c == "txtcod_azienda_a") {
        // A failing lookup step is shown by its number; the lookup's result is not taken.
        auto shown = [this](auto&& step) {
            try {
                // The step runs inside the try block, and only COM errors end here. Any other
                // exception passes through to the code that raised the event.
                step();
            } catch (const ComError& e) {
                ask(e.number(), forms::mb::OKOnly);
            }
        };
        // Decoding is not wrapped in the error display, so an error in it goes back to the wrapper
        // that raised the event, unlike one in the three lookup steps.
        sink->on(w->numbers(forms::WrapperEvent::Decodifica).own, "Decodifica",
                 [this, c](std::span<Variant> a) { Decodifica(c, a[0]); });
        sink->on(w->numbers(forms::WrapperEvent::EventoLookUpInizializza).own, "EventoLookUpInizializza",
                 [this, shown](std::span<Variant> a) { shown([&] { EventoLookUpInizializza(a[0]); }); });
        sink->on(w->numbers(forms::WrapperEvent::EventoLookUpImpostaFiltro).own, "EventoLookUpImpostaFiltro",
                 [this, c, shown](std::span<Variant> a) { shown([&] { EventoLookUpImpostaFiltro(c, a[0]); }); });
        sink->on(w->numbers(forms::WrapperEvent::EventoLookUpFine).own, "EventoLookUpFine",
                 [this, c, shown](std::span<Variant> a) { shown([&] { EventoLookUpFine(c, a[0], CInt(a[1])); }); });
    }
    // The handlers hold a plain pointer to the window, which does not keep it alive. The
    // connection must therefore be cut before the window goes, which Form_Unload does.
    w->events().connect(query<IUnknown>(sink));
}

// ---- Controls and their wrappers -----------------------------------------------------------------

void frmUrGenGiroIva::CreaControlli() {
    using namespace orv::forms;
    // A caller's object parameters count only when the caller marked them as its own.
    if (TipoChiamante == "P" && ParametriUs.holdsObject() && CBool(callWith(ParametriUs, "Esiste", {Variant("ObjectParam")}))) {
        Variant theirs = callWith(ParametriUs, "Item", {Variant("ObjectParam")});
        if (theirs.holdsObject() && CBool(callWith(theirs, "Esiste", {Variant("TipoChiamante")})))
            callWith(i_objObjectParam, "AcquisisciParametri", {theirs});
    }
    auto& tab = control<TabControl>("tabStampaElab");
    fields::addControls(*this, tab, kControlli);
    // The user query's report parameters and selections, on their pages.
    addIn<grids::usrGrigliaParametri>(&tab, 2, "usrGrigliaParametri1").setGeometry({60, 360, 10296, 4695});
    auto& selezioni = addIn<grids::usrGrigliaSelezioni>(&tab, 3, "usrGrigliaSelezioni1");
    selezioni.setGeometry({60, 360, 10296, 4635});
    // The grid is told the page and the tab control it stands on. These repeat the arguments of
    // the call that added it, so moving the grid to another page means changing both.
    selezioni.sezionetab = 3;
    selezioni.tabproprietario = "tabStampaElab";
    auto& griglia = addIn<grids::clsGridDettWeb>(&tab, 4, "cvdetMultiAzi");
    griglia.setGeometry({60, 1530, 10296, 3731});
    on(griglia, grids::gridev::ColonnaModificata, [this](std::span<Variant> a) { colonnaGrigliaModificata(CStr(a[0])); });
    collegaListaAziende();

    // The order is fixed: a wrapper is bound to a control that must already exist, and the
    // settings look every wrapper up by name.
    CreaClassiVisuali();
    ImpostaClassiVisuali();
}

// The 22 wrappers in their creation order, each prepared by its kind and bound
// to its control by the field builder; the 18 registered ones go into cells 0
// to 17 of the two arrays, cell 18 stays empty. A company code is followed by
// its label wrapper, tied to it, and by its description box.
void frmUrGenGiroIva::CreaClassiVisuali() {
    using namespace orv::forms;
    i_arrClassiVisuali.assign(kRegistrati + 1, {});
    i_arrCampiClassiVisuali.assign(kRegistrati + 1, {});
    // Emptied first, so that a second run does not leave old wrappers in front of the new ones;
    // cv() takes the first match.
    tutti_.clear();
    fields::WrapperServices servizi = wrapperServices();
    size_t cella = 0;
    for (const Field* f : wrapped()) {
        Ref<FieldWrapper> w = fields::makeWrapper(*this, *f, &servizi);
        // The wrapper joins the list before the next line, and the company codes come before their
        // labels in creation order (16 before 17, 19 before 20). That is why the lookup of the
        // captioned field finds it; a label created ahead of its field would raise the error of
        // cv().
        tutti_.push_back(w);
        if (f->associated) setProperty(Variant(query<IDispatch>(w)), "CampoAssociato", Variant(query<IDispatch>(cv(f->captionOf))));
        // Labels and description boxes stop here. They can be found by name, but they raise no
        // rule of this window and take no cell, so they are not carried to the parameter bag.
        if (!f->registered()) continue;
        // Every change raises DopoModificato, also one made by code: the rules follow each other.
        w->changeEventsFromCode = true;
        connect(w, std::string(f->control));
        i_arrClassiVisuali[cella] = w;
        i_arrCampiClassiVisuali[cella] = std::string(f->key);
        ++cella;
    }
}

// The template's toolbar steps, then each wrapper's settings (the registered
// ones in their order, each company code's description box after it), then,
// for a start by the VAT settlement, the company page's controls out of the
// tab order and the pages set up here, since the load hides the tab control.
void frmUrGenGiroIva::ImpostaClassiVisuali() {
    ImpostaToolbarStampeElab();
    Variant tr = service("ORVTransazione_clsTransazione");
    // The status bar is optional: without one each wrapper is given Nothing.
    const Variant barra = cvstaBarraStato ? latebound::asVariant(cvstaBarraStato.get()) : Variant::nothing();
    const Variant tab = latebound::asVariant(&control("tabStampaElab"));
    // The zero-fill width of the company codes, asked once for the load.
    std::optional<int32_t> zeri;
    auto larghezzaZeri = [&](std::string_view dominio) {
        // The stored width does not depend on the domain asked for. That is right as long as the
        // fields filled with zeros share one domain, as both company codes do with d_cod_anagra; a
        // field with another domain would receive the width of the first. A width of 0 is
        // remembered too, since the test is for a missing value.
        if (!zeri)
            zeri = CLng(callWith(service("ORVParametriMTS_clsParametriMTS"), "NumZeriRiempimento", {Variant(std::string(dominio)), byRef(tr)}));
        return *zeri;
    };
    auto configura = [&](const Field& f) {
        // The plain reference outlives the temporary returned by cv() because tutti_ also holds
        // the wrapper.
        FieldWrapper& w = *cv(f.control);
        Variant o(query<IDispatch>(&w));
        letProperty(o, "CampoDatabase", Variant(false));
        setProperty(o, "BarraStato", barra);
        setProperty(o, "ControlloTab", tab);
        letProperty(o, "NumeroTab", Variant(f.tab()));
        if (w.kind() == WrapperKind::Combo) {
            // The month and quarter lists take the list option; the processing type and the periodicity do not.
            letProperty(o, "OpzioneLista", Variant(f.listOption));
            // Only the processing type, list 731, drops its entries without a code at this point.
            // The period lists are filled here without that filter, and CaricaListePeriodi fills
            // them again with the final choice of entries.
            w.setLista(lista(f.list, f.list == 731, false));
        }
        letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        if (w.kind() == WrapperKind::Edit) {
            const bool anno = f.text == Text::Year, codice = f.text == Text::Code;
            if (codice) {
                letProperty(o, "LookUpAbilitata", Variant(true));
                letProperty(o, "ColonnaRitornoLookUp", Variant(std::string(f.lookup.column)));
                letProperty(o, "CampoRitornoLookUp", Variant(std::string(f.key)));
                letProperty(o, "ColonnaFiltroLookUp", Variant(std::string(f.lookup.column)));
                letProperty(o, "CampoFiltroLookUp", Variant(std::string(f.key)));
                letProperty(o, "TabellaLookUp", Variant(std::string(f.lookup.table)));
            }
            if (f.length) letProperty(o, "MaxLunghezza", Variant(int32_t{f.length}));
            // A year is set up as a number, right down to its four integer places, while a company
            // code keeps type 0 and relies on zero fill, so that its leading zeros survive.
            letProperty(o, "TipoDato", Variant(int32_t{anno ? 2 : f.text == Text::Date ? 4 : 0}));
            if (anno) {
                letProperty(o, "Allineamento", Variant(int16_t{1}));
                letProperty(o, "NumInteri", Variant(int16_t{4}));
            }
            // The four format flags; the third is the zero fill of the company codes.
            letProperty(o, "OpzioneA", Variant(static_cast<int16_t>(anno)));
            letProperty(o, "OpzioneB", Variant(int16_t{0}));
            letProperty(o, "OpzioneC", Variant(static_cast<int16_t>(codice)));
            letProperty(o, "OpzioneD", Variant(int16_t{0}));
            if (codice) letProperty(o, "ZeriRiempimento", Variant(larghezzaZeri(f.zeroFill)));
        }
        // Every registered field starts enabled; the description boxes only show the decoded names.
        letProperty(o, "Enabled", Variant(f.enabled));
        letProperty(o, "Etichetta", Variant(std::string(f.label)));
        letProperty(o, "NomeCampo", Variant(""));
        letProperty(o, "DescrizioneCampo", Variant(std::string(f.label)));
        letProperty(o, "ToolTip", Variant(std::string(f.hint)));
    };
    // The description boxes are set up as well, though they are not registered; their row carries
    // enabled = false and so keeps them closed to typing.
    for (const Field* f : wrapped())
        if (f->kind != Kind::Label) configura(*f);

    if (TipoChiamante == "P") {
        for (std::string_view name : {"cmdRicercaAziende", "cmdSelect", "cmdDeselect", "txtcod_azienda_da", "txtcod_azienda_a",
                                      "usrGrigliaParametri1", "usrGrigliaSelezioni1", "cvdetMultiAzi"})
            control(name).setTabStop(false);
        ImpostaTab(false);
        setTabMostrate(true);
    }
}

// The template's pages, except that a start by another program's form (caller
// kind "P") never shows the selections and companies; the set-up's findings
// are kept under this form's names.
void frmUrGenGiroIva::ImpostaTab(bool ricarica) {
    PrintJobForm::ImpostaTab(ricarica);
    // These are copies of what the template's step has just worked out, so they must follow it.
    // They do not move by themselves: whatever changes the visible pages has to come through this
    // method again.
    VisibilitaTab = i_strTabVisibili;
    GrigliaAttiva = GrigliaCorrente;
}

bool frmUrGenGiroIva::multiSessione() const {
    // A session without this property counts as type 0, and so as a single-company one.
    return CLng(optional(service("ORVSystem_clsInfoSystem"), "TipoSessione", Variant(int32_t{0}))) == kSessioneMultiAzienda;
}

// ---- Rules between the fields ----------------------------------------------------------------------

// Through the toolbar wrapper, by tool name.
void frmUrGenGiroIva::cvcboind_tipo_elab_DopoModificato() {
    maintenance::ToolbarWrapper& bar = cvActGest();
    const bool posting = valore("cboind_tipo_elab") == "C";
    // With type "C" the print tools go off and mnuElabora goes on; with any other value, an empty
    // one included, it is the other way round. The preview tool is the exception and is disabled
    // in both cases.
    for (std::string_view t : kStrumentiStampa) bar.enable(t, !posting && t != "mnuAnteprimaStampa", "");
    bar.enable("mnuElabora", posting, "");
}

void frmUrGenGiroIva::AbilitaToolbar() {
    // The template sets the tools by its own rules, so the processing type's rule has to run after
    // it or its choices would be overwritten.
    PrintJobForm::AbilitaToolbar();
    cvActGest().show("mnuElabora", true, "");
    cvcboind_tipo_elab_DopoModificato();
}

void frmUrGenGiroIva::colonnaGrigliaModificata(const std::string& colonna) {
    // A tick in the grid applies the toolbar rule again; edits in other columns have no effect on
    // the tools.
    if (colonna == "flg_flag") cvcboind_tipo_elab_DopoModificato();
}

void frmUrGenGiroIva::CaricaListePeriodi() {
    // The month, quarter and month year come from one reading of the clock. Each value set below
    // raises its field's rule, so the posting date is worked out several times on the way and is
    // final only after the last line.
    const PeriodiDefault d = periodiDefault(clock());
    Ref<FieldWrapper> periodicita = cv("cboind_period_iva");
    periodicita->SvuotaLista();
    periodicita->setLista(lista(439, false, false));
    // An empty periodicity stands for the "Tutti" entry, which this list keeps while the month and
    // quarter lists drop theirs. The rule it triggers opens months and quarters alike.
    imposta("cboind_period_iva", Variant(""));
    periodicita->AzioniSuControlloModificato(false, true);

    cv("cboindPeriodoLiq")->SvuotaLista();
    // The months leave out both the entry without a code and code "14". The quarter lists below
    // leave out only the entry without a code.
    cv("cboindPeriodoLiq")->setLista(lista(71, true, true));
    imposta("cboindPeriodoLiq", Variant(d.mese));
    imposta("txtind_anno_ini", Variant(d.annoMese));
    cv("cboindPeriodoLiq_fin")->SvuotaLista();
    cv("cboindPeriodoLiq_fin")->setLista(lista(72, true, true));
    // The end of the range is read back from the start field and not from the default, so the two
    // agree on whatever the field really holds. The quarters do the same.
    imposta("cboindPeriodoLiq_fin", Variant(valore("cboindPeriodoLiq")));
    imposta("txtind_anno_fine", Variant(valore("txtind_anno_ini")));

    cv("cboind_trim_ini")->SvuotaLista();
    cv("cboind_trim_ini")->setLista(lista(1056, true, false));
    imposta("cboind_trim_ini", Variant(d.trimestre));
    // The year depends on the quarter just put in the field, so the quarter has to be set first.
    imposta("txtind_anno_ini_trim", Variant(AnnoTrimestreDefault(clock(), valore("cboind_trim_ini"))));
    cv("cboind_trim_fin")->SvuotaLista();
    cv("cboind_trim_fin")->setLista(lista(1057, true, false));
    imposta("cboind_trim_fin", Variant(valore("cboind_trim_ini")));
    imposta("txtind_anno_fine_trim", Variant(valore("txtind_anno_ini_trim")));
}

// Opens the fields of the periodicity: "T" and "U" open the quarters, "M" the months, and an empty
// value both. The end years are in neither group, because they follow the start years and are not
// typed. A code outside these cases leaves the window as it is, the date included.
void frmUrGenGiroIva::cvcboind_period_iva_DopoModificato() {
    const std::string p = valore("cboind_period_iva");
    auto mesi = [&](bool on) {
        for (std::string_view c : {"cboindPeriodoLiq", "txtind_anno_ini", "cboindPeriodoLiq_fin"}) abilita(c, on);
    };
    auto trimestri = [&](bool on) {
        for (std::string_view c : {"cboind_trim_ini", "txtind_anno_ini_trim", "cboind_trim_fin"}) abilita(c, on);
    };
    // Enabling and ticking go together: both flags are ticked when they open and cleared when they
    // close. A change of periodicity thus overwrites what the user had chosen, and "M" leaves both
    // clear and locked.
    auto opzioni = [&](bool on) {
        for (std::string_view c : {"chkflg_cont_intrim", "chkflg_cont_destrim"}) {
            abilita(c, on);
            spunta(c, on);
        }
    };
    if (Trim(p).empty()) {
        opzioni(true);
        mesi(true);
        trimestri(true);
    } else if (p == "T" || p == "U") {
        opzioni(true);
        mesi(false);
        abilita("txtind_anno_fine", false);
        trimestri(true);
    } else if (p == "M") {
        opzioni(false);
        mesi(true);
        trimestri(false);
        abilita("txtind_anno_fine_trim", false);
    } else {
        return;
    }
    // The date rule judges by which lists are enabled whether months or quarters apply, so it has
    // to run after the switching above.
    CalcolaDataRegistrazione();
}

void frmUrGenGiroIva::ImpostaTipoRegistrazione() {
    // A range of several periods registers at the end of the settlement, a single period by the
    // 16th. Only periods are compared, not years, since the end year is kept equal to the start
    // year. When neither pair of lists is enabled, as after a settlement start has locked them,
    // the flags keep their state.
    bool mesiDiversi = false;
    if (abilitato("cboindPeriodoLiq") && abilitato("cboindPeriodoLiq_fin")) {
        const bool diversi = valore("cboindPeriodoLiq_fin") != valore("cboindPeriodoLiq");
        spunta("chkflg_reg_fineliq", diversi);
        spunta("chkflg_reg_mese", !diversi);
        mesiDiversi = diversi;
    }
    if (abilitato("cboind_trim_ini") && abilitato("cboind_trim_fin")) {
        // With months and quarters both open, one wide range is enough. Months 03 to 05 with
        // quarter 1 to 1 keep the end-of-settlement flag, because equal quarters may not undo what
        // the months decided; months 03 to 03 with quarters 1 to 2 set it here.
        if (valore("cboind_trim_fin") != valore("cboind_trim_ini")) {
            spunta("chkflg_reg_fineliq", true);
            spunta("chkflg_reg_mese", false);
        } else if (!mesiDiversi) {
            spunta("chkflg_reg_fineliq", false);
            spunta("chkflg_reg_mese", true);
        }
    }
    // A flag already as the range wants it raises no rule of its own: the date is brought to the
    // range here, so that a range widened to several periods never keeps the date of one.
    CalcolaDataRegistrazione();
}

void frmUrGenGiroIva::cvchkflg_reg_fineliq_DopoModificato() {
    // The two flags exclude each other, but both may be off: clearing one does not tick the other.
    // Clearing the partner raises the partner's rule, which finds its own flag clear and touches
    // nothing back, so the pair cannot go round in circles.
    if (spuntato("chkflg_reg_fineliq")) spunta("chkflg_reg_mese", false);
    CalcolaDataRegistrazione();
}

void frmUrGenGiroIva::cvchkflg_reg_mese_DopoModificato() {
    if (spuntato("chkflg_reg_mese")) spunta("chkflg_reg_fineliq", false);
    CalcolaDataRegistrazione();
}

void frmUrGenGiroIva::CalcolaDataRegistrazione() {
    // The whole state is read before anything is written, because the writes at the end raise this
    // rule again through the fields they change.
    StatoRegistrazione s;
    s.periodicita = valore("cboind_period_iva");
    // Months and quarters count only while both ends of their range are enabled, so
    // cvcboind_period_iva_DopoModificato steers this calculation through the enabled state alone.
    s.mensile = abilitato("cboindPeriodoLiq") && abilitato("cboindPeriodoLiq_fin");
    s.trimestrale = abilitato("cboind_trim_ini") && abilitato("cboind_trim_fin");
    s.meseIni = valore("cboindPeriodoLiq");
    s.meseFin = valore("cboindPeriodoLiq_fin");
    s.annoFineMese = valore("txtind_anno_fine");
    s.trimIni = valore("cboind_trim_ini");
    s.trimFin = valore("cboind_trim_fin");
    s.annoFineTrim = valore("txtind_anno_fine_trim");
    s.fineLiquidazione = spuntato("chkflg_reg_fineliq");
    s.entro16 = spuntato("chkflg_reg_mese");
    const DataRegistrazione r = vatgiro::CalcolaDataRegistrazione(s);
    abilita("txtdat_registrazione", r.editabile);
    imposta("txtdat_registrazione", Variant(dateText(r.data)));
    // The end years follow the start years only after the date is set. If the start year goes from
    // 2023 to 2024, this pass still calculates with 2023 at the end; writing 2024 here raises the
    // end year's own rule, and that second pass gives the date for 2024. The nested pass writes a
    // year already in place, and so the chain ends.
    imposta("txtind_anno_fine", Variant(valore("txtind_anno_ini")));
    imposta("txtind_anno_fine_trim", Variant(valore("txtind_anno_ini_trim")));
}

// The settlement row of the caller's "RsLiquidRiep" sets the periodicity, the period range and the years.
void frmUrGenGiroIva::TornaDefaultdaParametri() {
    // Without the caller's row the bag is left alone and the default periods stand.
    if (!i_objObjectParam.holdsObject() || !CBool(callWith(i_objObjectParam, "Esiste", {Variant("RsLiquidRiep")}))) return;
    Ref<ado::Recordset> rs = callWith(i_objObjectParam, "Valore", {Variant("RsLiquidRiep")}).optionalObject<ado::Recordset>();
    if (!rs || rs->Eof() || rs->Bof()) return;
    auto field = [&](const char* name) { return textOf(rs->Fields(Variant(name)).Value()); };
    // Values go to the bag and not to the controls. They become visible only when
    // ParametriToControlli runs, so that call has to follow.
    auto set = [&](const char* key, const std::string& v) { callWith(bag(), "ImpostaValore", {Variant(key), Variant(v)}); };
    const std::string tipo = field("ind_tipo_periodo"), periodo = field("ind_periodo"), anno = field("num_anno");
    set("ind_period_iva", tipo);
    // A monthly settlement covers one month, so start and end get the same period and year. Any
    // other periodicity is treated as quarterly below.
    if (tipo == "M") {
        set("indPeriodoLiq", periodo);
        set("ind_anno_ini", anno);
        set("indPeriodoLiq_fin", periodo);
        set("ind_anno_fine", anno);
        return;
    }
    // A period that matches no quarter leaves the start quarter already in the bag. The end
    // quarter is then copied from the bag and not from the row, so the range still covers a single
    // quarter.
    if (const auto t = trimestreDiLiquidazione(periodo)) set("ind_trim_ini", *t);
    set("ind_anno_ini_trim", anno);
    set("ind_trim_fin", textOf(callWith(bag(), "Valore", {Variant("ind_trim_ini")})));
    set("ind_anno_fine_trim", anno);
}

// ---- Hand-over between the controls and the controls bag ----------------------------------------------

void frmUrGenGiroIva::ControlliToParametri() {
    auto b = bag().asObject<IclsParametriManager>();
    for (const Field* f : registrati()) {
        Ref<FieldWrapper> w = cv(f->control);
        // A check box travels as the text "1" or "0", the same form ParametriToControlli tests for
        // when it reads the flag back.
        Variant v = f->kind == Kind::Check ? Variant(w->Value() == 1 ? "1" : "0") : w->Valore();
        // The first hand-over creates the entry with its label, and later ones only replace the
        // value, so entries the bag already has keep their description.
        if (!b->Esiste(std::string(f->key))) b->AggiungiVoce(std::string(f->key), 0, false, std::string(f->label), 3, v);
        else b->ImpostaValore(std::string(f->key), v);
    }
    b->AggiungiVoce("detMultiAzi", 4, true, "Elenco Aziende", 3,
                    i_listaAziende.aziende ? Variant(i_listaAziende.aziende) : Variant::nothing());
    const Variant info = service("ORVSystem_clsInfoSystem");
    // Outside a multi-company session, and for a settlement start, both limits become the
    // session's company. This follows the loop on purpose: whatever range the two fields held has
    // just been written and is replaced here.
    if (!multiSessione() || TipoChiamante == "P") {
        const Variant corrente(textOf(optional(info, "CodAzienda", Variant(""))));
        b->ImpostaValore("cod_azienda_da", corrente);
        b->ImpostaValore("cod_azienda_a", corrente);
    }
}

void frmUrGenGiroIva::ParametriToControlli() {
    auto b = bag().asObject<IclsParametriManager>();
    // A key missing from the bag reads as an empty string, so its control is cleared and does not
    // keep its old value.
    auto get = [&](std::string_view key) { return b->Esiste(std::string(key)) ? b->Valore(std::string(key)) : Variant(""); };
    // Any periodicity but "M" gets here, a missing one included. The quarter is written to the bag
    // before the loop below, which then shows it like any other value.
    if (TipoChiamante == "P" && textOf(get("ind_period_iva")) != "M") {
        if (!i_objObjectParam.holdsObject()) i_objObjectParam = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
        // A "Periodo" that names no quarter end leaves the quarters as the settlement row gave them.
        if (CBool(callWith(i_objObjectParam, "Esiste", {Variant("Periodo")})))
            if (const auto t = trimestreDaPeriodo(textOf(callWith(i_objObjectParam, "Valore", {Variant("Periodo")})))) {
                b->ImpostaValore("ind_trim_ini", Variant(*t));
                b->ImpostaValore("ind_trim_fin", Variant(*t));
            }
    }
    for (const Field* f : registrati()) {
        const Variant v = get(f->key);
        Ref<FieldWrapper> w = cv(f->control);
        if (f->kind == Kind::Check) {
            w->ValoreTesto(textOf(v) == "1" ? "1" : "0");
        } else {
            // An object cannot be shown in a field, so it is turned into an empty value.
            w->setValore(v.isObject() ? Variant("") : v);
        }
        if (f->text == Text::Code) {
            // Decodifica writes its verdict through a variant, so one is supplied and then
            // dropped. The call is made to fill the description box beside the code, though it can
            // also show its message or start a search when the code is not found.
            Variant valido(true);
            Decodifica(std::string(f->control), valido);
        }
    }
    // The companies of the range just set go to the grid as its second recordset; the form's own
    // list, which the launch hands over, is the one "Ricerca Aziende" reads.
    auto& griglia = control<grids::clsGridDettWeb>("cvdetMultiAzi");
    // The grid is loaded only when the job runs for several companies and their service exists;
    // otherwise the grid keeps the recordset it had and is merely refreshed.
    if (MultiAzi() && i_objMultiAzi.holdsObject()) {
        Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
        const Variant aziende = callWith(i_objMultiAzi, "LeggiAziende", {byRef(tr), byRef(info), Variant(""), Variant(""), Variant(""),
                                                                           Variant(""), byRef(bag()), Variant(true)});
        // An answer without an object gives the grid a null recordset, not an error.
        griglia.recordset = aziende.optionalObject<ado::Recordset>();
    }
    griglia.refresh = true;
    // The processing type may have just come from the bag, so the tools are brought into line with
    // it.
    cvcboind_tipo_elab_DopoModificato();
    // Both company codes are validated once more through their wrappers; the outcome is not looked at.
    for (const Field* f : registrati())
        if (f->text == Text::Code) cv(f->control)->AzioniSuControlloModificato(false, true);
    // The start years win: an end year that came from the bag does not survive this step.
    imposta("txtind_anno_fine", Variant(valore("txtind_anno_ini")));
    imposta("txtind_anno_fine_trim", Variant(valore("txtind_anno_ini_trim")));
}

// ---- Load ----------------------------------------------------------------------------------------

void frmUrGenGiroIva::RegoleCaricamento() {
    // The defaults go in first, so that the values of a settlement start can replace them.
    CaricaListePeriodi();
    if (TipoChiamante == "P") {
        // The settlement's start shows the pages its set-up prepared, at the window's full size.
        control("tabStampaElab").setVisible(true);
        setTabMostrate(true);
        // The settlement row fills the bag, and the next call carries the bag to the controls; in
        // the other order the window would show the old period.
        TornaDefaultdaParametri();
        ParametriToControlli();
        // The periodicity's rule opens the lists that belong to it, so the lock on the next line
        // must come after it or some of the fields would be open again.
        cv("cboind_period_iva")->AzioniSuControlloModificato(false, false);
        for (std::string_view c : kPeriodi) abilita(c, false);
    }
    // The end years are closed in every kind of start. The field rules in this window close them
    // or leave them alone but do not open them, so they change only along with their start years.
    abilita("txtind_anno_fine", false);
    abilita("txtind_anno_fine_trim", false);
}

// The template's closing steps, then the window lets go of its 22 wrappers: none of
// them raises a rule of the closed window any more.
void frmUrGenGiroIva::Form_Unload(int16_t& Cancel) {
    // The template closes first, while the wrappers can still be found by name. Once the list is
    // emptied, cv() fails for every control.
    PrintJobForm::Form_Unload(Cancel);
    for (const Ref<FieldWrapper>& w : tutti_) w->events().disconnectAll();
    // The cells are set to null but the array keeps its length, so an index into it stays in range
    // and finds no wrapper.
    std::fill(i_arrClassiVisuali.begin(), i_arrClassiVisuali.end(), nullptr);
    tutti_.clear();
    indicatori_ = nullptr;
}

// ---- Companies -----------------------------------------------------------------------------------

// The company name of a code the current user may work on with the general ledger.
// A company of the user without the general ledger is refused with its own message;
// any other code that no such company has starts the field's search on the company code.
void frmUrGenGiroIva::Decodifica(const std::string& campo, Variant& valido) {
    // Checks one company code and fills the description box beside it. The verdict goes back
    // through valido, which starts as true and turns false once the first query finds nothing; it
    // stays false even if a search is then started.
    const std::string descrizione = campo == "txtcod_azienda_da" ? "txtdes_azienda_da" : "txtdes_azienda_a";
    const std::string codice = Trim(valore(campo));
    valido.deref().assign(Variant(true));
    // An empty code is an open limit: it is valid and only clears the description.
    if (codice.empty()) {
        imposta(descrizione, Variant(""));
        return;
    }
    Variant tr = service("ORVTransazione_clsTransazione");
    const std::string utente = textOf(optional(service("ORVSystem_clsInfoSystem"), "CodUtente", Variant("")));
    // The joins demand three things at once: the company exists, the user is assigned to it, and
    // it has the module COGE. Code and user are passed as parameters and are not part of the
    // statement's text.
    auto rs = fieldrules::readRows(
        tr,
        "SELECT SY_AZIENDE.des_azienda AS des_ragsoc FROM SY_AZIENDE INNER JOIN SY_UTEAZI ON SY_UTEAZI.cod_azienda = "
        "SY_AZIENDE.cod_azienda INNER JOIN SY_MODULAZI ON SY_MODULAZI.cod_azienda = SY_AZIENDE.cod_azienda WHERE "
        "SY_AZIENDE.cod_azienda = ? AND SY_UTEAZI.cod_utente = ? AND SY_MODULAZI.cod_modulo = 'COGE'",
        {Variant(codice), Variant(utente)});
    if (fieldrules::hasRow(rs)) {
        imposta(descrizione, Variant(textOf(rs->Fields(Variant("des_ragsoc")).Value())));
        return;
    }
    valido.deref().assign(Variant(false));
    Ref<FieldWrapper> w = cv(campo);
    auto focus = [&] {
        // A control that is hidden or disabled cannot take the focus, so it is tested first.
        if (w->control().available()) setFocus(w->control());
    };
    // A company of the user that keeps no general ledger is named as such; searching would not help.
    auto dellUtente = fieldrules::readRows(
        tr,
        "SELECT SY_AZIENDE.cod_azienda FROM SY_AZIENDE INNER JOIN SY_UTEAZI ON SY_UTEAZI.cod_azienda = "
        "SY_AZIENDE.cod_azienda WHERE SY_AZIENDE.cod_azienda = ? AND SY_UTEAZI.cod_utente = ?",
        {Variant(codice), Variant(utente)});
    // This second query drops only the module condition. A row found here therefore means that the
    // company is the user's and that the missing module was the sole reason for the refusal.
    if (fieldrules::hasRow(dellUtente)) {
        ask(msg::AziendaNonContabile, forms::mb::OKOnly, "'" + utente + "'", "Contab. Ordinaria,Professionista o Semplificata");
        focus();
        return;
    }
    // A search text starts the field's search; any other code is named as not decoded.
    if (CBool(callWith(service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), "TestoRicerca", {byRef(tr), Variant(codice)}))) {
        // A search hook set on the form takes precedence over the wrapper's own lookup. When the
        // user picks a company in the lookup, EventoLookUpFine sets the code and has it validated
        // anew, which replaces the false verdict given here.
        if (ricerca) ricerca(campo, kColonnaAzienda);
        else w->LookUp();
        return;
    }
    ask(msg::AziendaNonDecodificata, forms::mb::OKOnly, codice, utente);
    focus();
}

// The company lookup returns and filters the company code.
void frmUrGenGiroIva::EventoLookUpInizializza(Variant& lookUp) {
    // Both column lists are emptied before the single column goes in, so the lookup returns and
    // filters the company code alone, whatever it held before.
    callWith(lookUp, "ClearColonneRitorno", {});
    callWith(lookUp, "ImpostaColRitorno", {Variant(kColonnaAzienda)});
    callWith(lookUp, "ClearColonneFiltro", {});
    callWith(lookUp, "ImpostaColFiltro", {Variant(kColonnaAzienda)});
}

void frmUrGenGiroIva::EventoLookUpImpostaFiltro(const std::string& campo, Variant& lookUp) {
    callWith(lookUp, "ClearValoriColonneFiltro", {});
    // The filter takes the text in the field at this moment, which may be only a part of a code.
    callWith(lookUp, "ImpostaValoreColFiltro", {Variant(kColonnaAzienda), Variant(valore(campo))});
}

// A chosen company becomes the field's value and is decoded at once; the state manager hears of the change.
void frmUrGenGiroIva::EventoLookUpFine(const std::string& campo, Variant& lookUp, int16_t risultato) {
    // Only result 1 means that a row was chosen; any other leaves the field and its description as
    // they were.
    if (risultato != 1) return;
    Ref<FieldWrapper> w = cv(campo);
    std::vector<Variant> colonna{Variant(kColonnaAzienda)};
    w->setValore(getProperty(lookUp, "ValoreColSel", colonna));
    // Has the new code checked through the wrapper at once, so that the description matches it
    // before the window is marked as changed.
    w->AzioniSuControlloModificato(false, true);
    // A window shown without changes now has one, through a field.
    if (i_Stato->Stato() == forms::stato::Esistente) {
        Variant done(true);
        i_Stato->OperazioneEseguita(forms::operazione::Griglia, done);
        i_Stato->OperazioneEseguita(forms::operazione::Campo, done);
    }
    // The focus goes back to the code field after the lookup, provided the field can take it.
    if (w->control().available()) setFocus(w->control());
}

}  // namespace orv::vatgiro
