#include "tests/component/test_form.h"

#include "platform/com/module.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"

namespace orv::test {

using namespace orv::forms;
using namespace orv::vb;

namespace {
using VT = orv::VarType;
}

const ClassInfo& frmProva::classInfo() {
    static const ClassInfo info = [] {
        std::vector<MemberInfo> rows = formMembers();
        ClassInfo own =
            Members<Form>("frmProva", "", Guid{}, Guid{})
                .get("Log", {}, VT::String,
                     [](Form& f, CallArgs&) {
                         std::string s;
                         for (const auto& l : static_cast<frmProva&>(f).log) s += l + "\n";
                         return Variant(s);
                     })
                .method("ClearLog", {}, VT::Empty, [](Form& f, CallArgs&) { static_cast<frmProva&>(f).log.clear(); return Variant(); })
                .get("GestStato", {}, VT::Object, [](Form& f, CallArgs&) { return Variant(static_cast<frmProva&>(f).i_Stato); })
                .get("Wrapper", {param("Name", VT::String)}, VT::Object,
                     [](Form& f, CallArgs& a) { return Variant(static_cast<frmProva&>(f).wrapper(a[0].asString())); })
                .build();
        for (const MemberInfo& m : own.members()) {
            MemberInfo copy = m;
            copy.dispid = kDispIdUnknown;
            rows.push_back(std::move(copy));
        }
        return ClassInfo("frmProva", "ORVTest.frmProva", kClsid, kIid, std::move(rows));
    }();
    return info;
}

frmProva::frmProva() : Form("frmProva", "Prova") {
    auto& bar = add<Toolbar>("tlbMain");
    bar.setGeometry({0, 0, 6000, 400});
    bar.addTool("tlbStandard", "mnuSalva", ToolKind::Button, "Salva").toolTipText = "Salva il record";
    bar.addTool("tlbStandard", "mnuLancia", ToolKind::Button, "Lancia");
    bar.addTool("tlbStandard", "mnuChiudi", ToolKind::Button, "Chiudi");
    Tool& query = bar.addTool("tlbStandard", "mnuQuery", ToolKind::Combo);
    query.list = {{"Tutti", 10}, {"Attivi", 20}};
    bar.addTool("tlbProgCorrelati", "CorClienti", ToolKind::Button, "Clienti").enabled = false;

    auto& tab = add<TabControl>("tabSchede", std::vector<std::string>{"Generale", "Opzioni"});
    tab.setGeometry({120, 500, 5700, 3000});
    auto& fraDati = addIn<Frame>(&tab, 0, "fraDati", "Dati");
    fraDati.setGeometry({240, 900, 5400, 2400});
    addIn<Label>(&fraDati, -1, "lblNome", "Nome").setGeometry({360, 1000, 1200, 300});
    auto& nome = addIn<TextBox>(&fraDati, -1, "txtNome");
    nome.setGeometry({1680, 1000, 3000, 300});
    nome.setMaxLength(20);
    addIn<TextBox>(&fraDati, -1, "txtCodice").setGeometry({1680, 1400, 1200, 300});
    addIn<ComboBox>(&fraDati, -1, "cboTipo").setGeometry({1680, 1800, 2000, 300});
    auto& fraOpzioni = addIn<Frame>(&tab, 1, "fraOpzioni", "Opzioni");
    fraOpzioni.setGeometry({240, 900, 5400, 2400});
    addIn<CheckBox>(&fraOpzioni, -1, "chkAttivo", "Attivo").setGeometry({360, 1000, 2000, 300});
    add<CommandButton>("cmdChiudi", "Chiudi").setGeometry({4600, 3700, 1200, 400});
    add<StatusBar>("staBarra", 2).setGeometry({0, 4200, 6000, 300});
}

Ref<FieldWrapper> frmProva::wrapper(std::string_view controlName) const {
    for (const auto& w : wrappers_)
        if (StrComp(w->Name(), controlName, Compare::Text) == 0) return w;
    throw vbError(vberr::InvalidCall, "no wrapper for " + std::string(controlName));
}

void frmProva::connect(FieldWrapper& w, WrapperEvent e, std::string label) {
    auto sink = make<HandlerSink>();
    DispId id = w.numbers(e).own;
    sink->on(id, label, [this, label, e](std::span<Variant> a) {
        std::string line = label;
        if (e == WrapperEvent::AggiornamentoDaDipendenza) line += "(" + CStr(a[0]) + "," + CStr(a[1]) + ")";
        log.push_back(line);
        if (e == WrapperEvent::ValidazioneCampo && InStr(control<TextBox>("txtNome").text(), "!") > 0) a[0].assign(false);
        if (e == WrapperEvent::AggiornamentoDaDipendenza && label.starts_with("txtCodice"))
            wrapper("txtCodice")->setValore(Variant(UCase(Left(control<TextBox>("txtNome").text(), 3))));
        if (e == WrapperEvent::DopoModificato && label.starts_with("chkAttivo"))
            control("fraDati").setEnabled(wrapper("chkAttivo")->Value() == 1);
    });
    w.events().connect(query<IUnknown>(sink));
}

void frmProva::Form_Load() {
    log.push_back("Form_Load");
    i_Stato = make<clsGestStato>();
    auto add = [this](Ref<FieldWrapper> w, const char* name) {
        w->bind(control(name));
        w->setGestoreStato(i_Stato);
        wrappers_.push_back(w);
        return w;
    };
    auto nome = add(make<clsEdit>(), "txtNome");
    auto codice = add(make<clsEdit>(), "txtCodice");
    auto tipo = add(make<clsCombo>(), "cboTipo");
    auto attivo = add(make<clsCheck>(), "chkAttivo");
    auto etichetta = make<clsLabel>();
    etichetta->bind(control("lblNome"));
    wrappers_.push_back(etichetta);

    connect(*nome, WrapperEvent::ValidazioneCampo, "txtNome.Validazionecampo");
    connect(*nome, WrapperEvent::DopoModificato, "txtNome.DopoModificato");
    connect(*nome, WrapperEvent::LostFocus, "txtNome.LostFocus");
    connect(*codice, WrapperEvent::AggiornamentoDaDipendenza, "txtCodice.AggiornamentoDaDipendenza");
    connect(*codice, WrapperEvent::DopoModificato, "txtCodice.DopoModificato");
    connect(*tipo, WrapperEvent::AggiornamentoDaDipendenza, "cboTipo.AggiornamentoDaDipendenza");
    connect(*tipo, WrapperEvent::DopoModificato, "cboTipo.DopoModificato");
    connect(*attivo, WrapperEvent::DopoModificato, "chkAttivo.DopoModificato");
    nome->AggiungiDipendente(codice, "codice");
    nome->AggiungiDipendente(tipo, "tipo");

    SafeArray lista(0, 1);
    for (int32_t i = 0; auto [code, text] : {std::pair{"A", "Alfa"}, std::pair{"B", "Beta"}}) {
        SafeArray item(0, 1);
        item.at(0) = Variant(code);
        item.at(1) = Variant(text);
        lista.at(i++) = Variant(std::move(item));
    }
    tipo->setLista(Variant(std::move(lista)));
    attivo->setValue(1);

    auto& bar = control<Toolbar>("tlbMain");
    on(bar, toolev::ToolClick, [this](std::span<Variant> a) { onTool(a[0]); });
    on(bar, toolev::ComboChange, [this](std::span<Variant> a) {
        std::vector<Variant> at{getProperty(a[0], "ListIndex")};
        log.push_back("mnuQuery " + CStr(getProperty(a[0], "ItemData", at)));
    });
    on(bar, toolev::Customize, [this](std::span<Variant>) { log.push_back("Customize"); });
    on(control("cmdChiudi"), ctlev::Click, [this](std::span<Variant>) {
        log.push_back("cmdChiudi.Click");
        Unload();
        log.push_back(std::string("cmdChiudi.Click goes on, loaded ") + (loaded() ? "True" : "False"));
    });
    on(control("tabSchede"), ctlev::Click, [this](std::span<Variant> a) {
        log.push_back("tabSchede.Click(" + CStr(a[0]) + ")");
    });
    Variant nuovo(false);
    i_Stato->StatoIniziale(nuovo);
    control<StatusBar>("staBarra").setPanelText(1, "Pronto");
}

void frmProva::Form_Activate() { log.push_back("Form_Activate"); }

void frmProva::onTool(const Variant& tool) {
    std::string name = CStr(getProperty(tool, "Name"));
    if (name == "mnuSalva") {
        if (!validateControls()) {
            log.push_back("mnuSalva: the active control refuses its value");
        } else if (i_Stato->OperazioneConsentita(operazione::Salva)) {
            log.push_back("Salva");
            Variant done(true);
            i_Stato->OperazioneEseguita(operazione::Salva, done);
        }
    } else if (name == "mnuLancia") {
        if (i_blnLancioInCorso) {
            log.push_back("mnuLancia: a launch is running");
            MsgBox("Elaborazione in corso", mb::OKOnly | mb::Exclamation, caption());
            return;
        }
        i_blnLancioInCorso = true;
        int32_t answer = MsgBox("Confermi il lancio?", mb::YesNo | mb::Question, caption());
        i_blnLancioInCorso = false;
        log.push_back("mnuLancia answered " + std::to_string(answer));
    } else if (name == "mnuChiudi") {
        Unload();
    }
}

void frmProva::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    log.push_back("Form_QueryUnload(" + std::to_string(UnloadMode) + ")");
    int16_t s = i_Stato->Stato();
    if (s == stato::Esistente || s == stato::Nuovo || !i_Stato->Modificato()) return;
    int32_t answer = MsgBox("Salvare le modifiche?", mb::YesNoCancel | mb::Question, caption());
    if (answer == mb::Yes) {
        log.push_back("Salva");
        Variant done(true);
        i_Stato->OperazioneEseguita(operazione::Salva, done);
    } else if (answer != mb::No) {
        Cancel = 1;
    }
}

void frmProva::Form_Unload(int16_t& Cancel) {
    Cancel = 0;
    log.push_back("Form_Unload");
    for (auto& w : wrappers_) w->Termina();
    wrappers_.clear();
}

}  // namespace orv::test

namespace {
const orv::Module kModule{orv::classEntry<orv::test::frmProva>()};
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
