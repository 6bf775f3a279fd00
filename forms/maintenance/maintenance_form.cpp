/*
 * Builds the window of one maintenance program from a descriptor and runs its life from load to
 * unload. The constructor lays out the controls; Inizializza then stores the caller's libraries
 * and creates the state manager, Form_Load wires the services, fields and module rules, PostLoad
 * sets the initial state, and the first activation restores position and query. Closing goes
 * through Form_QueryUnload, which may refuse, then Form_Unload, which reports back to the caller
 * and releases what was acquired. Services are looked up by key in the library set, so they can be
 * reached between Inizializza and the last lines of Form_Unload. Macro events run through the
 * binding while VBAEnabled is on, and their by-reference arguments carry answers back.
 */
#include "forms/maintenance/maintenance_form.h"
#include "forms/maintenance/toolbar_wrapper.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "forms/fields/builder.h"
#include "forms/maintenance/error_array.h"
#include "forms/common/late_binding.h"
#include "forms/maintenance/user_callback.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/tab_order.h"
#include "platform/forms/toolbar.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

using VT = orv::VarType;

struct ToolRow {
    std::string_view name, caption;
};

// The buttons of each question (its text is the message catalogue's).
struct Message {
    int32_t numero;
    int32_t buttons;
};
// ask() reads this table when its caller passes a negative button value. A number with no row here
// still gets a box, with a plain OK button.
constexpr Message kMessages[] = {
    {msg::NonTrovato, mb::OKOnly | mb::Exclamation},
    {msg::ChiudiNuovo, mb::YesNoCancel | mb::Question},
    {msg::ChiudiEsistente, mb::YesNoCancel | mb::Question},
    {msg::SpostaNuovo, mb::YesNo | mb::Question},
    {msg::SpostaEsistente, mb::YesNo | mb::Question},
    {msg::RipristinaNuovo, mb::YesNo | mb::Question},
    {msg::RipristinaEsistente, mb::YesNo | mb::Question},
    {msg::ConfermaCancella, mb::YesNo | mb::Question},
    {msg::ModificatoDaAltri, mb::YesNo | mb::Question},
    {msg::NessunReport, mb::OKOnly | mb::Exclamation},
    {msg::MenuMancante, mb::OKOnly | mb::Exclamation},
    {msg::NonProgramma, mb::OKOnly | mb::Exclamation},
    {msg::ModuliNonAttivi, mb::OKOnly | mb::Exclamation},
    {msg::NessunaStampa, mb::OKOnly | mb::Information},
    {msg::ErroreXml, mb::OKOnly | mb::Critical},
    {msg::XmlAltroComponente, mb::OKOnly | mb::Critical},
    {msg::QueryNonDisponibile, mb::OKOnly | mb::Exclamation},
};
// Null for a number outside the table, so the caller has to test the result before reading the
// buttons.
const Message* messageOf(int32_t n) {
    for (const auto& m : kMessages)
        if (m.numero == n) return &m;
    return nullptr;
}

// Accepts either form a list can arrive in: an array gives one string per element, a string is cut
// at commas and trimmed, so "A, B" gives "A" and "B". An unallocated array or another type gives
// an empty list, and callers test for that.
std::vector<std::string> stringsOf(const Variant& v) {
    std::vector<std::string> out;
    const Variant& d = v.deref();
    if (d.isArray() && d.asArray().allocated())
        for (int32_t i = d.asArray().lbound(); i <= d.asArray().ubound(); ++i) out.push_back(CStr(d.asArray().at(i)));
    else if (d.isString())
        for (const auto& s : pieces(d.asString(), ",")) out.push_back(Trim(s));
    return out;
}

// Runs a step and reports its error the way the load reports it, then goes on.
template <class F>
void guarded(MaintenanceForm& f, std::string_view procedure, F&& step, void (MaintenanceForm::*reportFn)(const ComError&, std::string_view)) {
    // Catches ComError and nothing else; any other exception type leaves the load.
    try {
        step();
    } catch (const ComError& e) {
        (f.*reportFn)(e, procedure);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Design

MaintenanceForm::MaintenanceForm(const MaintenanceDescriptor& d) : Form(std::string(d.formName), std::string(d.caption)), d_(d) {
    // The toolbar's size here is provisional: the real width is known once the header or tab
    // control has been placed, and is set further down.
    auto& bar = add<Toolbar>("actGestione");
    bar.setGeometry({0, 0, 9000, 400});
    static constexpr ToolRow kTools[] = {
        {"mnuNuovo", "Nuovo"},         {"mnuSalva", "Salva"},           {"mnuElimina", "Elimina"},
        {"mnuRipristina", "Ripristina"}, {"mnuVaiAPrimo", "Primo"},     {"mnuPrecedente", "Precedente"},
        {"mnuSuccessivo", "Successivo"}, {"mnuVaiAUltimo", "Ultimo"},   {"mnuSalvaENuovo", "Salva e nuovo"},
        {"mnuStampa", "Stampa"},       {"mnuStampaENuovo", "Stampa e nuovo"}, {"mnuUsaUltimeImpoStampa", "Ultime impostazioni"},
        {"mnuSalvaXML", "Salva XML"},  {"mnuCaricaXML", "Carica XML"},  {"mnuOnOff", "On"},
        {"mnuVoip", "Chiama"},         {"mnuGuidaInLinea", "Guida"},   {"mnuChiudi", "Chiudi"},
        {"mnuEseguiQuery", "Esegui query"}, {"mnuLanciaQueryBuilder", "Query builder"},
    };
    for (const ToolRow& t : kTools) bar.addTool(std::string(kBandaStandard), std::string(t.name), ToolKind::Button, std::string(t.caption));
    bar.tool(kBandaStandard, "mnuOnOff").visible = false;
    bar.addTool(std::string(kBandaStandard), "mnuQueryDisponibili", ToolKind::Combo, "Query disponibili").toolTipText = "Query disponibili";

    // The tab control gets at least one page, so rows without a container have a page to stand on
    // even when the descriptor lists none.
    std::vector<std::string> pages(d.pages.begin(), d.pages.end());
    if (pages.empty()) pages.push_back("Generale");
    // Every control stands where the form's field table places it: the header
    // frame on the form, the tab control in it, each other row in the control
    // its row names or on its page of the tab control, frames before what they hold.
    const fields::Field* head = fields::find(d.fields, d.headerFrame);
    // Stays null when the descriptor's header frame is not in the field table; the tab control
    // then sits directly on the form.
    Control* header = head ? &fields::addControl(*this, nullptr, -1, *head) : nullptr;
    auto& tab = addIn<TabControl>(header, -1, std::string(d.tabControl), pages);
    tab.setGeometry(d.tabAt);
    // Two passes over the table, frames first, because control(row.container) has to find the
    // container already made. A frame that sits in another frame must therefore come after it in
    // the table.
    for (const bool frames : {true, false})
        for (const fields::Field& row : d.fields) {
            // The header was created before the loop; adding it again would duplicate the control.
            if (&row == head || (row.kind == fields::Kind::Frame) != frames) continue;
            if (row.container.empty()) fields::addControl(*this, &tab, row.page, row);
            else fields::addControl(*this, &control(row.container), -1, row);
        }
    // The tab order is the drawn one: the header's fields, then each page's, the page frames in page order.
    setDrawnTabOrder(*this);
    // The toolbar across the top, the status bar under the header, the window around both.
    const Geometry area = header ? header->geometry() : tab.geometry();
    // The 400 is the toolbar's height. With an area at 0,0 of 9000 by 5000, width is 9120 and
    // bottom is 400 + 5000 + 60 = 5460.
    const int32_t width = area.left + area.width + 120, bottom = 400 + area.top + area.height + 60;
    bar.setGeometry({0, 0, width, 400});
    add<StatusBar>("staBarraStato", 2).setGeometry({0, bottom, width, 300});
    // Form_Load applies this size and takes it as the minimum. Following the same example it is
    // 9240 by 6120: the 300 is the status bar's height, the rest is margin.
    designSize_ = {0, 0, width + 120, bottom + 300 + 360};
}

MaintenanceForm::~MaintenanceForm() = default;

// Matches without regard to case and raises an error for an unknown name, so callers can use the
// result without a null test.
Ref<FieldWrapper> MaintenanceForm::wrapper(std::string_view control) const {
    for (const auto& w : wrappers_)
        if (StrComp(w->Name(), control, Compare::Text) == 0) return w;
    throw vbError(vberr::InvalidCall, "la finestra non ha il campo " + std::string(control));
}

// ---------------------------------------------------------------------------------------------
// Services

Variant MaintenanceForm::service(std::string_view key) const {
    // Without a library set, as before Inizializza or after the unload, the answer is Nothing
    // instead of an error. Callers check holdsObject where they can do without the service.
    if (!libraries_.holdsObject()) return Variant::nothing();
    std::vector<Variant> args{Variant(std::string(key))};
    return call(libraries_, "Item", args);
}

// Gives an empty text when the message service is absent, so a box can still be shown.
std::string MaintenanceForm::messageText(int32_t numero) {
    std::string testo;
    Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS");
    if (svc.holdsObject()) {
        Variant n(numero);
        std::vector<Variant> args{byRef(n), Variant(testo), Variant(""), Variant(""), Variant("")};
        testo = CStr(call(svc, "TestoMessaggio", args));
    }
    return testo;
}

// A negative `buttons` means "take them from the table"; a value of zero or more is used as given.
// `extra` fills the placeholder of the catalogue text, and the return value is the button pressed.
int32_t MaintenanceForm::ask(int32_t numero, int32_t buttons, const std::string& extra) {
    const Message* m = messageOf(numero);
    const std::string testo = withTexts(messageText(numero), {extra});
    if (buttons < 0) buttons = m ? m->buttons : mb::OKOnly;
    return MsgBox(testo, buttons, caption());
}

void MaintenanceForm::show(int32_t numero, const std::string& extra) { ask(numero, -1, extra); }

// The error's own number serves as the message number, while the description with component and
// procedure goes in as the extra text.
void MaintenanceForm::report(const ComError& e, std::string_view procedure) {
    Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS");
    std::string text = e.description() + " (" + std::string(d_.component) + "." + std::string(procedure) + ")";
    ask(e.number(), mb::OKOnly | mb::Critical, text);
}

bool MaintenanceForm::errorsIn(const Variant& list) const { return entryCount(list) > 0; }

// The list is passed on by reference to the application's error window. When that service is
// absent the descriptions are joined into one message box, so the errors still reach the user.
void MaintenanceForm::showErrors(Variant& errori, const std::string& titolo) {
    const std::string title = titolo.empty() ? caption() : titolo;
    Variant app = service("ORVClientApp_clsClientApp");
    if (!app.holdsObject()) {
        MsgBox(joinedDescriptions(errori), mb::OKOnly | mb::Critical, title);
        return;
    }
    std::vector<Variant> args{byRef(errori), Variant(title), asVariant(this), Variant(true)};
    call(app, "VisualizzaErrori", args);
}

// Each error that names a bound field ("TABLE.column") takes the focus to it, the first one last.
void MaintenanceForm::markFields(const Variant& errori) {
    // Walks backwards so that the last focus set belongs to the first error. The field may be
    // given with its table or as a bare column: with table T, both "T.COD" and "COD" match the
    // bound name "T.COD".
    for (int32_t i = entryCount(errori) - 1; i >= 0; --i) {
        const std::string field = entryAt(errori, i).field;
        for (size_t k = 0; k < boundNames_.size(); ++k)
            if (StrComp(boundNames_[k], field, Compare::Text) == 0 || StrComp(boundNames_[k], std::string(d_.table) + "." + field, Compare::Text) == 0) {
                Control& c = bound_[k]->control();
                // Focus is tried on controls that can take it; a field hidden by a module rule is
                // passed over.
                if (visible() && c.available() && c.focusable()) {
                    try {
                        setFocus(c);
                    } catch (const ComError&) {  // the active control keeps the focus
                    }
                }
            }
    }
}

// Without the utility service every module counts as active, so Form_Load hides nothing.
bool MaintenanceForm::moduleActive(std::string_view modules) {
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
    if (!util.holdsObject()) return true;
    std::vector<Variant> args{Variant(std::string(modules)), byRef(info_)};
    return CBool(call(util, "ModuloAttivo", args));
}

// Creates the parameter object on first use and returns the member itself, which lets callers pass
// it by reference and share one object.
Variant& MaintenanceForm::bag() {
    if (!i_objObjectParam.holdsObject()) i_objObjectParam = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    return i_objObjectParam;
}

Variant MaintenanceForm::menuQuery(const std::string& sql, std::vector<Variant> values) { return menuRows(tr_, sql, values); }

// A macro event through the binding, while macros are on; false when it was not raised.
bool MaintenanceForm::fire(std::string_view event, std::vector<Variant>& args) {
    // The result tells whether the event was raised, not what the macro decided; the decision
    // comes back through by-reference entries of `args`. Callers must read those after a true
    // result.
    if (!VBAEnabled || !binding_.holdsObject()) return false;
    call(binding_, "Fire_" + std::string(event), args);
    return true;
}

// What a program this form starts is handed as its caller.
Variant MaintenanceForm::caller() { return userCallback(*this); }

// A form started without a callback object simply skips the notice.
void MaintenanceForm::notifyCaller(std::string_view member, std::vector<Variant> args) {
    if (i_objUserCallBack.holdsObject()) call(i_objUserCallBack, member, args);
}

// Empty until Form_Load has created the correlation object, and again after the unload has
// released it.
Variant MaintenanceForm::tables() {
    if (!i_objCorrelazione) return Variant();
    return i_objCorrelazione->ElencoTabelle(tr_, info_, bag());
}

// The keys are those of the first table in the list; with no table or no correlation object the
// result is Empty.
Variant MaintenanceForm::keyNames() {
    auto t = stringsOf(tables());
    if (t.empty() || !i_objCorrelazione) return Variant();
    return i_objCorrelazione->CampiChiave(tr_, t[0], info_, bag());
}

// ---------------------------------------------------------------------------------------------
// Set-up and teardown

// VBAEnabled starts False with the form object; the initializer runs at the
// first load here, after the entry class has set it, so it leaves it alone.
void MaintenanceForm::Form_Initialize() {}

// Has to run before Form_Load, which uses the state manager, the validator and the services set
// here. It also has to precede setIndTipoElab and setNomeReport, since both write to the state
// manager.
void MaintenanceForm::Inizializza(const std::string& subVoce, Variant& libraries, Variant& parametriUs, Variant& vbaGest,
                                  Variant& binding) {
    binding_ = binding.deref();
    vbaGest_ = vbaGest.deref();
    parametri_ = parametriUs.deref();
    subVoce_ = subVoce;
    i_Stato = make<clsGestStato>();
    // Must be set before the two service() calls that follow, because they look their object up in
    // it.
    libraries_ = libraries.deref();
    tr_ = service("ORVTransazione_clsTransazione");
    info_ = service("ORVSystem_clsInfoSystem");
    // The menu query keys of the user parameters.
    auto element1 = [&](const char* key) -> Variant {
        if (!parametri_.holdsObject()) return Variant();
        std::vector<Variant> k{Variant(key)};
        if (!CBool(call(parametri_, "Esiste", k))) return Variant();
        const Variant item = call(parametri_, "Item", k);
        return item.isArray() ? item.asArray().at(item.asArray().lbound() + 1).deref() : Variant();
    };
    if (Variant v = element1("FWK_MENU_QUERYUTE"); !v.isEmpty()) ProgQueryUtente = CLng(v);
    if (Variant v = element1("FWK_MENU_QUERY"); !v.isEmpty()) CodQuery = CLng(v);
    if (Variant v = element1("FWK_MENU_QUERY_PARAMETRI"); !v.isEmpty()) DesParametriQuery = CStr(v);
    validazione_ = Variant(CreateObject(d_.validator));
    i_intRisultatoF8 = 0;
}

// Each step is guarded by itself, so an error is reported and the load goes on with the next one.
// The order matters: the options object before ImpostaForm hands it to the state manager, the
// fields before the module rules that hide them.
void MaintenanceForm::Form_Load() {
    move(designSize_);
    auto step = [this](auto&& f) { guarded(*this, "Form_Load", f, &MaintenanceForm::report); };
    step([&] {
        i_objElabOpzioni = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
        schedule = Variant::nothing();
        UsaUltimeImpoStampa = false;
    });
    step([&] {
        optionalLet(i_objElabOpzioni, "IndTipoElab", Variant("R"));
        optionalLet(i_objElabOpzioni, "CodiceSubvoce", Variant(subVoce_));
        optionalLet(i_objElabOpzioni, "DesQueryUte", Variant(caption()));
    });
    step([&] {
        // Set ahead of the calls in this step, so the first-time work of Form_Activate still runs
        // if one of them fails.
        i_blnPrimaAttivazione = true;
        std::vector<Variant> args{byRef(tr_), info_};
        // The validator supplies the program's own parameter set, which is then merged into the
        // shared bag.
        Variant own = call(validazione_, "NuovoObjectParam", args);
        std::vector<Variant> take{own};
        call(bag(), "AcquisisciParametri", take);
    });
    step([&] { i_objCorrelazione = CreateObjectAs<ICorrelation>(d_.correlation); });
    step([&] { ImpostaForm(); });
    step([&] { ImpostaCampi(); });
    step([&] { ImpostaDipendenze(); });
    step([&] {
        // The module tests: a field is hidden (Visible, then Enabled), a page through its visibility.
        auto& tab = control<TabControl>(d_.tabControl);
        // A rule acts when its modules are not active. An entry such as "page:2" hides page 2, the
        // digits starting after the five characters of the prefix; other entries are control
        // names, and a name the form lacks is skipped.
        for (const ModuleRule& r : d_.modules) {
            if (moduleActive(r.modules)) continue;
            for (std::string_view h : r.hides) {
                if (h.starts_with("page:")) {
                    tab.page(std::stoi(std::string(h.substr(5)))).visible = false;
                } else if (Control* c = find(h)) {
                    c->setVisible(false);
                    c->setEnabled(false);
                }
            }
        }
    });
    step([&] { DopoModuli(); });
    step([&] {
        Variant client = service("ORVClient_clsClient");
        if (client.holdsObject()) {
            std::vector<Variant> args{Variant(hWnd())};
            call(client, "ImpostaIconaProdotto", args);
        }
    });
    // The tab control and the toolbar are taken out of the Tab key's round, so the keyboard moves
    // between the fields.
    control(d_.tabControl).setTabStop(false);
    // The design size becomes the floor that Form_Resize enforces. It must be read before the
    // first activation restores the user's saved position, or that size would become the minimum.
    i_lngLarghezzaMin = geometry().width;
    i_lngAltezzaMin = geometry().height;
    // Reset on each load, so a start on a new record has to set it after Form_Load and before
    // PostLoad reads it.
    AvvioNuovo = false;
    control("actGestione").setTabStop(false);
    if (i_Stato) i_Stato->opzioneIniziale = false;
    setKeyPreview(true);
    i_blnUserLoaded = true;
}

// Connects the form to its state manager, status bar, toolbar and tab control, then has the field
// wrappers created. Inizializza must have run, and the user rights must already be set, because
// Init receives them here.
void MaintenanceForm::ImpostaForm() {
    i_colGestCollAttive = Variant(CreateObject("ORVClientApp.clsCollection"));
    Variant self(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(this))));
    Variant bar(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&control("actGestione")))));
    Variant status(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&control("staBarraStato")))));
    i_Stato->Init(self, bar, status, i_objElabOpzioni, rights_);
    // The state manager raises this event when the related programs must be enabled or disabled;
    // the sink passes it to the form's method.
    auto sink = make<HandlerSink>();
    sink->on(clsGestStato::kAbilitaDisabilitaGestioniCorrelate, "AbilitaDisabilitaGestioniCorrelate",
             [this](std::span<Variant>) { i_Stato_AbilitaDisabilitaGestioniCorrelate(); });
    i_Stato->events().connect(query<IUnknown>(sink));
    cvstaBarraStato_ = make<StatusBarWrapper>();
    cvstaBarraStato_->PercorsoBitmap =
        bitmapPath(service("ORVClientApp_clsClientApp"), service("ParametriAppMTS_clsParametriAppMTS"), tr_);
    // Without session information the company is left as an empty string.
    cvstaBarraStato_->CodAzienda = info_.holdsObject() ? CStr(optional(info_, "CodAzienda", Variant(""))) : std::string();
    cvstaBarraStato_->VBAEnabled = VBAEnabled;
    cvstaBarraStato_->Inizializza(control<StatusBar>("staBarraStato"), "", vbaGest_);
    // The status bar wrapper received the macro manager by Inizializza and may hold another one
    // now, so the form takes back the wrapper's for the calls that follow.
    vbaGest_ = cvstaBarraStato_->vbaGest();
    // The form's own handlers of its toolbar and tab control answer whatever the fields' creation does.
    auto& tb = control<Toolbar>("actGestione");
    // The toolbar wrapper gets the click first, and the form handles what it declines. The pointer
    // is tested because the handler is connected before the wrapper exists and the unload releases
    // the wrapper.
    on(tb, toolev::ToolClick, [this](std::span<Variant> a) {
        if (cvActGest_ && cvActGest_->handles(a[0])) return;
        toolClick(a[0]);
    });
    // Other combos on the toolbar are ignored. The query code is kept as the row's item data; with
    // no row selected (index -1) it becomes 0.
    on(tb, toolev::ComboChange, [this](std::span<Variant> a) {
        if (CStr(getProperty(a[0], "Name")) != "mnuQueryDisponibili") return;
        const int32_t at = CLng(getProperty(a[0], "ListIndex"));
        std::vector<Variant> index{Variant(at)};
        codQueryToolbar = at < 0 ? 0 : CLng(getProperty(a[0], "ItemData", index));
    });
    on(tb, toolev::Customize, [this, &tb](std::span<Variant>) {
        customizeToolbar(tb, service("ORVClientApp_clsClientApp"), "PersonalizzaToolbar");
    });
    auto& tab = control<TabControl>(d_.tabControl);
    // Gives the tab control the tab index of a page frame, found by name: for a control named
    // "tabX" on page 2 that is "FrametabX_2". When focus is lost it goes back to the frame of page
    // 0. A page without such a frame leaves the index alone.
    auto tabIndex = [this, &tab](bool lost) {
        const std::string frame = "Frame" + tab.name() + "_" + std::to_string(lost ? 0 : tab.tab());
        if (Control* f = find(frame)) tab.setTabIndex(f->tabIndex());
    };
    on(tab, ctlev::GotFocus, [tabIndex](std::span<Variant>) { tabIndex(false); });
    on(tab, ctlev::Click, [tabIndex](std::span<Variant>) { tabIndex(false); });
    on(tab, ctlev::LostFocus, [tabIndex](std::span<Variant>) { tabIndex(true); });
    CreaClassiVisuali();
    cvActGest_ = std::make_unique<ToolbarWrapper>(tb, name(), tr_, [this](bool on) { cvActGest_archiviazioneSelezionata(on); });
}

// Raises an error instead of returning a null reference when the toolbar wrapper has not been made
// yet or is already released.
ToolbarWrapper& MaintenanceForm::cvActGest() const {
    if (!cvActGest_) throw vbError(vberr::ObjectVariableNotSet, "la finestra non ha la barra degli strumenti");
    return *cvActGest_;
}

// Fills the toolbar after ImpostaForm has made its wrapper. The macro tools are added while macros
// are on, and the archiving tools when archiving is managed and enabled.
void MaintenanceForm::ImpostaBarra(const Variant& contenitore) {
    ToolbarWrapper& bar = cvActGest();
    bar.SubVoce = subVoce_;
    bar.Configura(Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(i_Stato.get())))), contenitore, "");
    bar.PercorsoBitmap = bitmapPath(service("ORVClientApp_clsClientApp"), service("ParametriAppMTS_clsParametriAppMTS"), tr_);
    bar.CaricaGestioniCorrelate(i_avntGestioniCorrelate);
    // The query selected at loading time; the toolbar's ComboChange handler replaces it when the
    // user picks another.
    codQueryToolbar = bar.CaricaQuery(info_);
    if (VBAEnabled) bar.AggiungiStrumentiVBA(tr_, service("ORVSystem_clsVbaSystem"), vbaGest_, info_);
    if (ArchiviazioneGestitaEAbilitata()) bar.AggiungiStrumentiArchiviazione();
}

// The field wrappers of the form's fields, and the bound ones with their names.
// The wrappers of the descriptor's fields, made and bound by the field
// builder: a text wrapper takes the application parameter, the company and the
// session's second text (each read anew for it), the state manager and the
// libraries; a combo the parameter and the state manager; a check the state
// manager after its control; a label the transaction. The session's macro
// services are asked for first: a library set without them makes no field.
void MaintenanceForm::creaCampi(const std::function<void(size_t, const Ref<FieldWrapper>&)>& creato) {
    for (const char* key : {"ORVSystem_clsVbaSystem", "ORVVBAIdeManager_clsVBA_Activator"}) service(key);
    auto parametro = [this] {
        Variant parametri = service("ParametriAppMTS_clsParametriAppMTS");
        std::vector<Variant> args{byRef(tr_), byRef(info_), Variant(int32_t{0}), Variant(int32_t{1})};
        return Variant(CLng(call(parametri, "ValoreParametroApplicativo", args)));
    };
    fields::WrapperServices services{i_Stato, parametro, [this](const char* name) { return getProperty(info_, name); }, libraries_, tr_};
    for (size_t i = 0; i < d_.fields.size(); ++i) {
        const fields::Field& s = d_.fields[i];
        // Rows such as plain frames have no wrapper, but they still count in `i`, so the index
        // given to `creato` is a position in the descriptor's table.
        if (!s.hasWrapper()) continue;
        // A wrapper whose set-up fails stays with the form, unbound.
        Ref<FieldWrapper> w = fields::newWrapper(s);
        // Stored before the set-up so that Form_Unload can terminate it even when prepareWrapper
        // raises. Such an error also ends the loop, and the rows after it get no wrapper.
        wrappers_.push_back(w);
        fields::prepareWrapper(*this, s, *w, &services);
        Variant o(Ref<IUnknown>(query<IUnknown>(w.get())));
        // bound_ and boundNames_ grow together, so one index serves both; markFields relies on
        // that to get from an error's field name to its control.
        if (s.registered()) {
            letProperty(o, "NomeCampo", Variant(std::string(s.key)));
            bound_.push_back(w);
            boundNames_.push_back(std::string(d_.table) + "." + std::string(s.key));
        }
        // Called after the binding, so the callback receives a wrapper that is ready for use. An
        // empty function is allowed.
        if (creato) creato(i, w);
    }
}

// The macro tools of the toolbar, while macros are on: the macro list, the
// debug attach and the macro editor (the last two in IDE mode only).
void MaintenanceForm::ComandoMacro(std::string_view tool) {
    // Does nothing while macros are off or without a binding.
    if (!VBAEnabled || !binding_.holdsObject()) return;
    Variant activator = service("ORVVBAIdeManager_clsVBA_Activator"), system = service("ORVSystem_clsVbaSystem");
    const bool ide = CBool(optional(system, "ModalitaIDE", Variant(false)));
    if (tool == "mnu_VBA_MACRO") {
        // Outside IDE mode the binding shows its own macro list; in IDE mode the activator shows
        // it, given the macros and the libraries. The debug and editor tools have no effect
        // outside IDE mode.
        if (!ide) {
            call(binding_, "MostraListaMacro");
            return;
        }
        Variant macros = getProperty(binding_, "Macros"), dlls = getProperty(binding_, "MTDlls");
        std::vector<Variant> args{byRef(macros), byRef(dlls)};
        call(activator, "VisualizzaListaMacro", args);
    } else if (tool == "mnu_VBA_DEBUG" && ide) {
        std::vector<Variant> args{byRef(system), byRef(vbaGest_)};
        call(binding_, "AgganciaDebug", args);
    } else if (tool == "mnuVBA_IDE" && ide) {
        std::vector<Variant> args{byRef(system), byRef(vbaGest_), byRef(binding_)};
        call(activator, "AttivaEditorVBA", args);
    }
}

// Tells the state manager whether the form opens on an existing record: AvvioNuovo true gives
// false. It must follow Form_Load, which connects the state manager to the form.
void MaintenanceForm::PostLoad() {
    Variant existing(!AvvioNuovo);
    i_Stato->StatoIniziale(existing);
}

// The work is done on the first activation. The flag is cleared at the end, so after an error the
// steps start again from the top at the next activation and must bear being repeated.
void MaintenanceForm::Form_Activate() {
    if (!i_blnPrimaAttivazione) return;
    try {
        RipristinaPosizioneForm();
        RipristinaQuery();
        control<Toolbar>("actGestione").tool(kBandaStandard, "mnuUsaUltimeImpoStampa").checked = UsaUltimeImpoStampa;
        // A start made for debugging attaches the debugger and tells the project the start is over.
        Variant activator = service("ORVVBAIdeManager_clsVBA_Activator");
        if (activator.holdsObject() && CBool(optional(activator, "AvviaConDebug", Variant(false)))) {
            if (VBAEnabled) {
                Variant system = service("ORVSystem_clsVbaSystem");
                if (CBool(optional(system, "ModalitaIDE", Variant(false)))) {
                    std::vector<Variant> editor{byRef(system), byRef(vbaGest_), byRef(binding_)};
                    call(activator, "AttivaEditorVBA", editor);
                    std::vector<Variant> debug{byRef(system), byRef(vbaGest_)};
                    call(binding_, "AgganciaDebug", debug);
                }
                // Locals, because the event takes them by reference: a macro that assigns another
                // value to the keys changes `keys` and not ValoriChiave.
                Variant me = asVariant(this), keys = ValoriChiave;
                std::vector<Variant> post{byRef(i_objUserCallBack), byRef(keys), i_vntBookmark, Variant(subVoce_), Variant(IndTipoElab),
                                          byRef(libraries_), Variant(NomeReport), Variant(WhereFissa), ParametriReport, ParametriUs,
                                          byRef(bag()), byRef(me)};
                fire("VBAAvviaPost", post);
            }
            // Turned off also when macros are disabled, so that a later activation or start does
            // not attach the debugger again.
            letProperty(activator, "AvviaConDebug", Variant(false));
        }
        std::vector<Variant> none;
        if (VBAEnabled) fire("VBAFormShow", none);
        i_blnPrimaAttivazione = false;
        shownOnce_ = true;
    } catch (const ComError&) {  // the next activation runs the first-time steps again
    }
}

void MaintenanceForm::Form_Resize() {
    // A minimised or maximised window is left alone, since its size is not the user's choice of
    // width and height. In the normal state each dimension is raised to its minimum; the height
    // step works on the `g` already widened, so it keeps the corrected width.
    if (windowState() == winstate::Normal) {
        Geometry g = geometry();
        if (g.width < i_lngLarghezzaMin) {
            g.width = i_lngLarghezzaMin;
            move(g);
        }
        if (g.height < i_lngAltezzaMin) {
            g.height = i_lngAltezzaMin;
            move(g);
        }
    }
    if (resized_) {
        Variant client = service("ORVClient_clsClient");
        if (client.holdsObject()) {
            std::vector<Variant> args{Variant("FWK_TRACE_AVVIO_US | END | Avvio User"), byRef(tr_)};
            call(client, "ScriviTrace", args);
        }
    }
    resized_ = true;
}

// Decides whether the form may close, setting Cancel to 1 to refuse. The checks run in order: a
// disabled hosted form, the macro's Pre event, the active field, the question about unsaved
// changes, and last the macro's Post event.
void MaintenanceForm::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    i_blnChiusuraRifiutata = false;
    // In hosted mode a disabled form refuses to close before any macro or question runs.
    if (CBool(optional(info_, "ModalitaOspitata", Variant(false))) && !enabled()) {
        Cancel = 1;
        return;
    }
    Variant cancel(Cancel != 0), mode(UnloadMode), vbaCancel(false);
    std::vector<Variant> pre{byRef(cancel), byRef(mode), byRef(vbaCancel)};
    if (fire("VBAFormQueryUnloadPre", pre)) {
        Cancel = CBool(cancel) ? 1 : 0;
        // With vbaCancel the macro takes over the decision: Cancel stays as it left it, and the
        // question, the result bits and the Post event are all skipped.
        if (CBool(vbaCancel)) return;
    }
    const int32_t domanda = i_Stato->Stato() == stato::NuovoModificato ? msg::ChiudiNuovo : msg::ChiudiEsistente;
    // An invalid active field refuses the close before the user is asked, so no save is tried with
    // it.
    if (!ControlloAttivoValido()) {
        // The question comes up for a modified record that is in neither plain state. A zoom form
        // does not ask; Form_Unload passes its state to the caller instead.
        Cancel = 1;
    } else if (i_Stato->Stato() != stato::Esistente && i_Stato->Stato() != stato::Nuovo && i_Stato->Modificato() &&
               !i_Stato->zoom) {
        i_blnGestioneCorrelataSalvata = false;
        switch (ask(domanda, mb::YesNoCancel | mb::Question)) {
        case mb::Yes:
            // A save that is not allowed keeps the form and the record: closing would lose the changes.
            if (!i_Stato->OperazioneConsentita(operazione::Salva) || !Salva(kSalvaRilettura, true)) Cancel = 1;
            break;
        // Declining the save lets the close go on and marks the result. The bit is added with OR
        // so that bits set earlier survive until the caller receives the value.
        case mb::No: i_intRisultatoF8 |= 2; break;
        default: Cancel = 1;
        }
    }
    // A refusal is recorded when the form's own code asked for the close; Form_Unload reads the
    // flag before it notifies the caller.
    if (UnloadMode == unload::FormCode)
        i_blnChiusuraRifiutata = Cancel != 0;
    else
        i_intRisultatoF8 |= 2;
    // Refreshed because the checks above may have changed Cancel since the Pre event; the macro
    // has to see the current decision and can still overturn it.
    cancel = Variant(Cancel != 0);
    std::vector<Variant> post{byRef(cancel), byRef(mode)};
    if (fire("VBAFormQueryUnloadPost", post)) Cancel = CBool(cancel) ? 1 : 0;
}

// Reports to the caller first, then closes what this form started, then releases its own objects.
// The library set goes near the end, because the macro clean-up still looks up services in it.
void MaintenanceForm::Form_Unload(int16_t& Cancel) {
    Cancel = 0;
    // Holds a reference for the length of the method: the calls below can make others release the
    // form, and it must not be destroyed while its members are in use.
    Ref<Form> keep(this);
    // Each step is wrapped separately, so an error in one call, such as a caller that is already
    // gone, does not stop the remaining clean-up.
    auto quietly = [](auto&& f) {
        try {
            f();
        } catch (const ComError&) {  // the unload runs to its end
        }
    };
    const Variant missing = Variant::missing();
    // The caller was disabled while the zoom was open, so it is enabled again before anything
    // else. Its state is changed only if this form is not back in the Esistente state, meaning the
    // record was touched.
    if (i_Stato && i_Stato->zoom) {
        quietly([&] { notifyCaller("AbilChiamanteZoom", {Variant(true), missing}); });
        if (i_Stato->Stato() != stato::Esistente) {
            quietly([&] { notifyCaller("StatoChiamanteZoom", {Variant(int16_t{2}), missing}); });
            quietly([&] { notifyCaller("StatoChiamanteZoom", {Variant(int16_t{4}), missing}); });
        }
    }
    // The caller is enabled before the record goes back to its field, together with the result
    // bits collected while closing.
    if (i_Stato && i_Stato->richiamata) {
        quietly([&] { notifyCaller("AbilChiamanteZoom", {Variant(true), missing}); });
        quietly([&] { notifyCaller("RitornaCampoChiamante", {CampoChiamante, i_arstRecord, Variant(i_intRisultatoF8), Variant::nothing()}); });
    }
    if (i_Stato && i_Stato->richiamataDaGriglia) {
        quietly([&] { notifyCaller("AbilChiamanteZoom", {Variant(true), missing}); });
        quietly([&] { notifyCaller("RitornaAGrigliaChiamante", {GrigliaChiamante, i_arstRecord, Variant(i_intRisultatoF8), Variant::nothing()}); });
    }
    // Unlike the field and grid returns above, this one is skipped after a refused close.
    if (i_Stato && i_Stato->richiamataDaToolbar && !i_blnChiusuraRifiutata)
        quietly([&] { notifyCaller("RitornaAToolbarChiamante", {CampoChiamante, i_arstRecord, missing}); });
    quietly([&] { unloadChildren(); });
    quietly([&] { closeStarted(); });
    quietly([&] { SalvaPosizioneForm(); });
    i_objCorrelazione = {};
    cvActGest_.reset();
    if (cvstaBarraStato_) cvstaBarraStato_->Termina();
    cvstaBarraStato_ = nullptr;
    // Each wrapper is terminated before the lists drop their references; one that fails does not
    // keep the others from being terminated.
    for (auto& w : wrappers_) quietly([&] { w->Termina(); });
    wrappers_.clear();
    bound_.clear();
    i_rstCorrente = {};
    // The project is closed before the binding is disconnected, and both before vbaGest_ and
    // binding_ are cleared, since the calls need them.
    if (VBAEnabled) quietly([&] {
        Variant activator = service("ORVVBAIdeManager_clsVBA_Activator"), system = service("ORVSystem_clsVbaSystem");
        std::vector<Variant> args{byRef(system), byRef(vbaGest_)};
        if (activator.holdsObject()) call(activator, "ChiudiProgettoAttivo", args);
    });
    if (VBAEnabled && binding_.holdsObject()) quietly([&] { call(binding_, "Disconnetti"); });
    binding_ = vbaGest_ = Variant::nothing();
    if (i_objVoip.holdsObject()) quietly([&] { call(i_objVoip, "Chiusura"); });
    i_objVoip = Variant::nothing();
    i_colGestCollAttive = Variant::nothing();
    // The last notice to the caller, sent while the callback object is still held; it is released
    // just below.
    if (i_objUserCallBack.holdsObject() && !i_blnChiusuraRifiutata) {
        Variant indElab(int16_t{0});
        quietly([&] { notifyCaller("ChiusuraUser", {Variant(i_iGrigliaCorrente), Variant(i_iFormCorrente), byRef(indElab)}); });
    }
    i_blnUserLoaded = false;
    i_objUserCallBack = Variant::nothing();
    // From here on service() answers Nothing.
    libraries_ = tr_ = info_ = validazione_ = Variant::nothing();
    i_objObjectParam = i_objElabOpzioni = schedule = Variant::nothing();
    CampoChiamante = GrigliaChiamante = ParametriReport = ParametriUs = Variant::nothing();
}

// The children are gathered into a vector first and unloaded afterwards, so a child that removes
// itself from the collection while unloading cannot shift the positions still to be read. The
// collection counts from 1.
void MaintenanceForm::unloadChildren() {
    if (!i_colGestCollAttive.holdsObject()) return;
    const int32_t n = CLng(getProperty(i_colGestCollAttive, "Count"));
    std::vector<Variant> children;
    for (int32_t i = 1; i <= n; ++i) {
        std::vector<Variant> k{Variant(i)};
        children.push_back(call(i_colGestCollAttive, "Item", k));
    }
    for (Variant& c : children) call(c, "Unload");
}

// Closes the programs this form opened by lookup or zoom, then ends the print start. Each
// reference is dropped after its call, so a second pass finds nothing to close.
void MaintenanceForm::closeStarted() {
    for (Variant* started : {&i_objGestioneRichiamata, &i_objGestioneZoom}) {
        if (started->holdsObject()) call(*started, "ChiudiUserForm");
        *started = Variant::nothing();
    }
    if (i_objAvvioStampa.holdsObject()) {
        std::vector<Variant> args{Variant(false)};
        call(i_objAvvioStampa, "Termina", args);
    }
    i_objAvvioStampa = Variant::nothing();
}

// ---------------------------------------------------------------------------------------------
// Properties with effects on the state manager

void MaintenanceForm::setAbilitazioniProfiliUtenti(const Variant& rights) {
    // rights_ refers to the caller's object, while snapshot_ is a separate one given the enabling
    // state as it is at this call.
    rights_ = rights.deref();
    snapshot_ = Variant(CreateObject("ORVProfiliUtenti.clsAbilitazioniProfiliUtenti"));
    letProperty(snapshot_, "StatoAbilitazioni", getProperty(rights_, "StatoAbilitazioni"));
}

// The two flags are switched on here and not off: setting "S" and later "V" leaves both on.
// Inizializza must have created the state manager.
void MaintenanceForm::setIndTipoElab(const std::string& v) {
    IndTipoElab = v;
    if (v == "S") i_Stato->tipoElabS = true;
    if (v == "V") i_Stato->tipoElabV = true;
}

// A name made of blanks counts as no report, so "  " leaves printing disabled, though the text
// itself is stored unchanged. Needs the state manager from Inizializza.
void MaintenanceForm::setNomeReport(const std::string& v) {
    NomeReport = v;
    i_Stato->stampaAbilitata = !Trim(v).empty();
}

}  // namespace orv::maintenance
