/*
 * Runs the window from which a transfer of accounting data to tax declarations is set up and
 * launched, and publishes it as a COM entry class and a member table. CreaControlli builds the
 * tabs from a table of fields and gives the fields wrappers; connect hangs the event handlers on
 * them. The business rules never touch a control: regola copies the controls into a Stato, lets
 * the rule change it, and writes it back. A second store, the bag returned by bag(), carries the
 * values between the form, the company list and the COM services. ParametriToControlli loads the
 * bag into the controls after a caller's preset, and ControlliToParametri takes them back.
 */
#include "forms/incometransfer/tf_form.h"

#include "forms/fields/builder.h"
#include "forms/incometransfer/tf_ini.h"
#include "forms/incometransfer/tf_rules.h"
#include "forms/common/late_binding.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/ado/recordset.h"
#include "platform/ado/scoped_filter.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "suite/grids/grids.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::incometransfer {

using namespace orv::vb;
using forms::FieldWrapper;
using forms::WrapperEvent;
using latebound::byRef;
using latebound::callWith;
using latebound::optional;

// Passed to the PrintJobForm constructor below. PresetControlli also reads classeMultiAzi from it,
// to create the object that fills the bag for a calling application.
const printjob::PrintJobDescriptor kFrmUrTfRedditi{
    .formName = "frmUrTfRedditi",
    .component = kComponente,
    .classeElabora = "ORVBGTfRedditi.clsElabora",
    .classeCorrelazione = "ORVBGTfRedditi.clsCrTfRedditi",
    .classeMultiAzi = "ORVBGTfRedditi.clsMultiAzi",
    .multiAzi = true,
    .solaLettura = true,
};

const printjob::EntryDescriptor kClsUrTfRedditi{"clsUrTfRedditi", kComponente, guid("{5A34A0E5-5008-4AD4-91CB-E5767262E4D6}"),
                                                guid("{ECC60FA1-50CB-4E95-82AB-D050FD749911}"),
                                                [] { return Ref<printjob::PrintJobForm>(make<frmUrTfRedditi>()); }};

// The entry class adds ReadINI, with its own DISPID, to the template's members;
// creating it has no side effect.
const ClassInfo& clsUrTfRedditi::classInfo() {
    // Built on the first call and shared afterwards. The template's table cannot be extended in
    // place, so its rows are copied, the extra member is added, and a new table is made under the
    // same class name, ids and interface.
    static const ClassInfo info = [] {
        const ClassInfo base = buildInfo(kClsUrTfRedditi);
        std::vector<MemberInfo> rows = base.members();
        Members<printjob::PrintJobEntry> m("clsUrTfRedditi", "", Guid{}, Guid{});
        // The entry instance is ignored: the three texts go straight to the free function ReadINI.
        // LeggiDatiFileIni of the form calls this member by name through COM, so the name and the
        // order file, section, variable must stay as they are.
        m.method("ReadINI", {param("FileIni", VarType::String), param("Sezione", VarType::String), param("Variabile", VarType::String)},
                 VarType::String,
                 [](printjob::PrintJobEntry&, CallArgs& a) { return Variant(ReadINI(CStr(a[0]), CStr(a[1]), CStr(a[2]))); },
                 kDispIdReadINI);
        const ClassInfo built = m.build();
        for (const MemberInfo& r : built.members()) rows.push_back(r);
        return ClassInfo(base.className(), base.progId(), base.clsid(), base.dispIid(), std::move(rows));
    }();
    return info;
}

namespace {

constexpr int32_t kSessioneMultiAzienda = 8;

// The labels whose captions the rules change, and the frame they show and hide.
constexpr std::string_view kEtichette[] = {"lblcod_rigo_iq_unisc", "lblcod_rigo_iq_unienc", "lblcod_rigo_iq_unisp",
                                           "lblcod_rigo_iq_unipf", "frmSole"};

// The key under which the rules see a control: its registered key, a description box's
// name without its prefix, a label's own name.
std::string chiaveDi(const Field& w) {
    // The registered key wins over the kind. Otherwise a control "txtdes_azienda_da" would give
    // "des_azienda_da": the first three characters are dropped without looking at them, so names
    // in the table need a three-letter prefix.
    if (w.registered()) return std::string(w.key);
    if (w.kind == Kind::Label) return std::string(w.control);
    return std::string(w.control.substr(3));
}


// A column of the current row of a decode's recordset.
Variant campoDi(const Variant& rs, const char* colonna) {
    return rs.deref().asObject<ado::Recordset>()->Fields(Variant(colonna)).Value();
}

// A missing key and an empty value look the same to the callers: both come back as an empty text.
std::string testoBag(IclsParametriManager& b, const std::string& chiave) {
    return b.Esiste(chiave) ? textOf(b.Valore(chiave)) : std::string();
}

}  // namespace

frmUrTfRedditi::frmUrTfRedditi() : PrintJobForm(kFrmUrTfRedditi) {
    control("fragestione").setGeometry({60, 720, 11895, 8355});
    control("tabStampaElab").setGeometry({0, 90, 11775, 8205});
}

void frmUrTfRedditi::Form_Initialize() {
    PrintJobForm::Form_Initialize();
    move({0, 0, 12000, 10110});
}

// Runs a rule over the controls' values: read, the rule, written back, its messages shown.
template <class Rule>
auto frmUrTfRedditi::regola(Rule&& rule) {
    // The rule works on a copy, so a rule that throws leaves the controls as they were. The result
    // is handed back after scrivi has shown the messages. Because it is stored in a variable, a
    // rule must return something, which is why the lambdas around void rules end with "return
    // true".
    incometransfer::Stato s = leggi();
    auto esito = rule(s);
    scrivi(s);
    return esito;
}


// Searches by control name, not by key: "txtcod_area", not "cod_area". It sees just the wrappers
// already in tutti_, so it cannot be used before CreaClassiVisuali has made the one asked for. An
// unknown name raises an error instead of returning null.
Ref<FieldWrapper> frmUrTfRedditi::cv(std::string_view control) const {
    for (const auto& w : tutti_)
        if (w && w->Name() == control) return w;
    throw vbError(vberr::InvalidCall, "nessun campo " + std::string(control));
}

// The bag is made at first use. The reference returned is to the member itself, so a service that
// gets it by reference can put another object in its place; fetch the bag again after such a call.
Variant& frmUrTfRedditi::bag() {
    if (!controlli_.holdsObject()) controlli_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    return controlli_;
}

// Just the presence of the key decides; whether the file exists is found out later, in
// LeggiDatiFileIni.
bool frmUrTfRedditi::consegna() const {
    auto p = i_objObjectParam.optionalObject<IclsParametriManager>();
    return p && p->Esiste("FILE_INI");
}

// ---- Controls and their wrappers -------------------------------------------------------------------

void frmUrTfRedditi::CreaControlli() {
    using namespace orv::forms;
    // A caller's object parameters are taken over only when they carry the key of their kind of start.
    if (ParametriUs.holdsObject() && CBool(callWith(ParametriUs, "Esiste", {Variant("ObjectParam")}))) {
        Variant loro = callWith(ParametriUs, "Item", {Variant("ObjectParam")});
        // A caller of type "Z" must bring "TipoChiamante", any other start "FILE_INI". Parameters
        // without the key are ignored, and i_objObjectParam stays as it was.
        const char* chiave = TipoChiamante == "Z" ? "TipoChiamante" : "FILE_INI";
        if (loro.holdsObject() && CBool(callWith(loro, "Esiste", {Variant(chiave)})))
            callWith(i_objObjectParam, "AcquisisciParametri", {loro});
    }
    auto& tab = control<TabControl>("tabStampaElab");
    // The frames of pages 0 and 4, and the two of page 0 that hold its options, before the controls they hold.
    auto& pagina0 = addIn<Frame>(&tab, 0, std::string(kPagina0), "");
    auto& moduli = addIn<Frame>(&tab, 0, "Frame1", "");
    auto& sole = addIn<Frame>(&tab, 0, "frmSole", "24 ORE Software");
    auto& pagina4 = addIn<Frame>(&tab, 4, std::string(kPagina4), "");
    for (Frame* senzaBordo : {&pagina0, &pagina4}) senzaBordo->setBorder(false);
    pagina0.setGeometry({120, 540, 11535, 7500});
    moduli.setGeometry({180, 2310, 11355, 5085});
    sole.setGeometry({5520, 1680, 6015, 615});
    pagina4.setGeometry({120, 420, 11415, 6765});
    // Pages 1 to 3: an empty hidden frame, and the frames of the report-parameter and selection grids.
    auto& vuoto = addIn<Frame>(&tab, 1, "FrametabStampaElab_1", "");
    vuoto.setGeometry({240, 600, 6675, 3435});
    vuoto.setVisible(false);
    vuoto.setBorder(false);
    auto& stampa = addIn<Frame>(&tab, 2, "FrametabStampaElab_2", "");
    stampa.setGeometry({180, 420, 11145, 4710});
    stampa.setBorder(false);
    addIn<grids::usrGrigliaParametri>(&stampa, -1, "usrGrigliaParametri1").setGeometry({0, 0, 11115, 4695});
    auto& selezioni = addIn<Frame>(&tab, 3, "FrametabStampaElab_3", "");
    selezioni.setGeometry({180, 420, 11205, 4770});
    selezioni.setBorder(false);
    auto& griglia = addIn<grids::usrGrigliaSelezioni>(&selezioni, -1, "usrGrigliaSelezioni1");
    griglia.setGeometry({0, 0, 11115, 4635});
    // The grid is told the page it sits on and the name of its tab control; the 3 must agree with
    // the page given to its frame above.
    griglia.sezionetab = 3;
    griglia.tabproprietario = "tabStampaElab";
    // The builder makes the controls of the table and calls back for the grid, whose type belongs
    // to another module. The frames must exist by now, since the fields are placed inside them.
    fields::addControls(*this, tab, kControlli, [this](Control* in, int page, const Field& row) -> Control& {
        return addIn<grids::clsGridDettWeb>(in, page, std::string(row.control));
    });
    // The template's company list, with the VAT groups of this form.
    collegaListaAziende();
    i_listaAziende.gruppiIva = true;
    // Both functions look at the controls when the list calls them, not now. They need the
    // wrappers, which are made a few lines further down, so the list must not call them before
    // then.
    i_listaAziende.soloIvaSelezionata = [this] { return SoloIvaSelezionata(leggi()); };
    i_listaAziende.ivaSpuntata = [this] { return cv("chkflg_iva")->Value() == 1; };
    // The wrappers have to exist before their properties are set: ImpostaClassiVisuali finds them
    // through cv.
    CreaClassiVisuali();
    ImpostaClassiVisuali();
}

void frmUrTfRedditi::CreaClassiVisuali() {
    using namespace orv::forms;
    i_arrClassiVisuali = {};
    i_arrNomiClassiVisuali = {};
    tutti_.clear();
    fields::WrapperServices servizi = wrapperServices();
    for (const Field* w : Wrappers()) {
        // The services are passed by address and live on this function's stack for the whole loop.
        Ref<FieldWrapper> fw = fields::makeWrapper(*this, *w, &servizi);
        // A label is tied to the wrapper of the code it names.
        if (w->kind == Kind::Label) setProperty(latebound::asVariant(fw.get()), "CampoAssociato", latebound::asVariant(cv(w->captionOf).get()));
        // Labels and unregistered boxes go in too, so position i here matches Wrappers()[i]; leggi
        // and scrivi walk the two lists by the same index. The push also comes after the label's
        // cv call above, so a label must follow the field it names in the table.
        tutti_.push_back(fw);
        connect(*w, fw);
        // The unregistered ones stay out of the two parallel arrays, and so out of the loops that
        // exchange values with the bag.
        if (!w->registered()) continue;
        const auto i = static_cast<size_t>(i_intNumClassiVisuali);
        // The checked access throws if the table has more registered fields than there are slots.
        // Wrapper and key share the index, and the bag loops rely on that.
        i_arrClassiVisuali.at(i) = fw;
        i_arrNomiClassiVisuali.at(i) = std::string(w->key);
        ++i_intNumClassiVisuali;
    }
}

// The events the form handles: each runs its rule over the controls' values.
void frmUrTfRedditi::connect(const Field& w, const Ref<FieldWrapper>& fw) {
    const std::string chiave = chiaveDi(w);
    // One sink collects the handlers of this wrapper. It is connected at the end of the function,
    // once they are all in it.
    auto sink = make<HandlerSink>();
    // An error of a handler is shown by its number and goes no further.
    auto mostrato = [this](auto&& f) {
        try {
            f();
        } catch (const ComError& e) {
            ask(e.number(), forms::mb::OKOnly);
        }
    };
    // Writes just a refusal. On success the flag keeps the value it came in with, so an earlier
    // refusal is not overturned. The deref is needed because the event passes the flag by
    // reference.
    auto esito = [](Variant& valido, bool ok) {
        if (!ok) valido.deref().assign(Variant(false));
    };
    // A check that fails rejects the field and shows the error by its number; a tax period whose
    // check raises 0x800423C3 is emptied first.
    auto decodifica = [&](std::function<void(Variant&)> f) {
        // A plain pointer on purpose: the wrapper's events hold the sink, and a counted reference
        // back to the wrapper would make a cycle that keeps both alive until they are
        // disconnected.
        FieldWrapper* campo = fw.get();
        sink->on(fw->numbers(WrapperEvent::Decodifica).own, "Decodifica", [this, f, chiave, campo](std::span<Variant> a) {
            try {
                f(a[0]);
            } catch (const ComError& e) {
                a[0].deref().assign(Variant(false));
                // The error number is signed and 0x800423C3 lies above the signed range, so it is
                // compared as unsigned; a plain comparison of the two types would depend on
                // implicit conversion.
                if (chiave == "periodo_anno" && static_cast<uint32_t>(e.number()) == msgPeriodoNonValido) campo->setValore(Variant(""));
                ask(e.number(), forms::mb::OKOnly);
            }
        });
    };
    auto dopo = [&](std::function<void()> f) {
        sink->on(fw->numbers(WrapperEvent::DopoModificato).own, "DopoModificato", [f](std::span<Variant>) { f(); });
    };
    if (chiave == "periodo_anno") {
        // The check can refuse the period; the rules that depend on it run in the separate handler
        // after the change, so they do not run from within the check.
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaPeriodo(s); })); });
        dopo([this] { regola([](incometransfer::Stato& s) { PeriodoModificato(s); return true; }); });
    } else if (chiave == "elab_anno") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaAnnoElaborazione(s); })); });
    } else if (chiave == "colleg_anno") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaAnnoCollegamenti(s); })); });
    } else if (chiave == "raggr_infr") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaRaggruppamento(s); })); });
    } else if (chiave == "cod_azienda_da" || chiave == "cod_azienda_a") {
        const std::string campo(w.control);
        // The range codes do not go through regola. DecodificaIntervallo writes to the controls
        // itself and sets the flag to true or false on its own.
        decodifica([this, campo](Variant& v) { DecodificaIntervallo(campo, v); });
    } else if (chiave == "cod_area" || chiave == "cod_attivita") {
        decodifica([this, chiave, esito](Variant& v) {
            esito(v, regola([chiave](incometransfer::Stato& s) { return DecodificaAreaAttivita(s, chiave); }));
        });
    } else if (chiave == "flg_redditi_sole") {
        // This box has to be tested before the general check-box branch below, which would
        // otherwise send it to DichiarazioneModificata. Its own rule also needs to know whether a
        // hand-over is present.
        dopo([this] { AggiornaRedditiSole(); });
    } else if (w.kind == Kind::Check) {
        // The remaining check boxes share one rule, which tells them apart by the key.
        dopo([this, chiave] { regola([chiave](incometransfer::Stato& s) { DichiarazioneModificata(s, chiave); return true; }); });
    }
    // The subject range has the template's lookups (the user's subjects and those of no user);
    // the other code boxes' lookups return and filter their column; a chosen row is decoded at once.
    if (chiave == "cod_azienda_da" || chiave == "cod_azienda_a") {
        collegaRicercaAzienda(fw);
    } else if (!w.lookup.column.empty()) {
        // Copied into a string that the handlers keep for themselves, as they run long after this
        // function has returned.
        const std::string colonna(w.lookup.column);
        sink->on(fw->numbers(WrapperEvent::EventoLookUpInizializza).own, "EventoLookUpInizializza",
                 [colonna, mostrato](std::span<Variant> a) {
                     mostrato([&] {
                         callWith(a[0], "ClearColonneRitorno", {});
                         callWith(a[0], "ImpostaColRitorno", {Variant(colonna)});
                         callWith(a[0], "ClearColonneFiltro", {});
                         callWith(a[0], "ImpostaColFiltro", {Variant(colonna)});
                     });
                 });
        FieldWrapper* self = fw.get();
        // The filter takes what is in the box at the moment the lookup asks for it, so a partly
        // typed code narrows the list. Old filter values are cleared first, or they would add up
        // from one opening to the next.
        sink->on(fw->numbers(WrapperEvent::EventoLookUpImpostaFiltro).own, "EventoLookUpImpostaFiltro",
                 [colonna, self, mostrato](std::span<Variant> a) {
                     mostrato([&] {
                         callWith(a[0], "ClearValoriColonneFiltro", {});
                         callWith(a[0], "ImpostaValoreColFiltro", {Variant(colonna), Variant(textOf(self->Valore()))});
                     });
                 });
        sink->on(fw->numbers(WrapperEvent::EventoLookUpFine).own, "EventoLookUpFine",
                 [this, colonna, self, mostrato](std::span<Variant> a) {
                     mostrato([&] {
                         // A result other than 1 leaves the box, its description and the window's
                         // state untouched.
                         if (CInt(a[1]) != 1) return;
                         std::vector<Variant> col{Variant(colonna)};
                         self->setValore(getProperty(a[0], "ValoreColSel", col));
                         // Called by hand so that the new code runs through the same checks as a
                         // typed one; for cod_area, that is the Decodifica handler set above.
                         self->AzioniSuControlloModificato(false, true);
                         // A window shown without changes now has one, through a field.
                         if (i_Stato->Stato() == forms::stato::Esistente) {
                             // The flag is passed as an argument to both calls and starts as true
                             // for the first; the second receives whatever the first left in it.
                             Variant fatto(true);
                             i_Stato->OperazioneEseguita(forms::operazione::Griglia, fatto);
                             i_Stato->OperazioneEseguita(forms::operazione::Campo, fatto);
                         }
                         if (self->control().available()) setFocus(self->control());
                     });
                 });
    }
    // Until this line none of the handlers above can fire. Form_Unload undoes the connection.
    fw->events().connect(query<IUnknown>(sink));
}

void frmUrTfRedditi::ImpostaClassiVisuali() {
    ImpostaToolbarStampeElab();
    Variant tab = latebound::asVariant(&control<forms::TabControl>("tabStampaElab"));
    // Without a status bar the wrappers receive Nothing, an object value, because BarraStato is
    // set as an object property.
    const Variant barra = cvstaBarraStato ? latebound::asVariant(cvstaBarraStato.get()) : Variant::nothing();
    Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
    Variant parametri = Variant(CreateObject("ORVParametriMTS.clsParametriMTS"));
    Variant indicatori = Variant(CreateObject("ORVIndMTS.clsIndMTS"));
    for (const Field* f : Wrappers()) {
        // Labels got their one property, CampoAssociato, in CreaClassiVisuali and take none of
        // those below.
        if (f->kind == Kind::Label) continue;
        const Field& i = *f;
        Ref<FieldWrapper> w = cv(i.control);
        Variant o(query<IDispatch>(w));
        letProperty(o, "CampoDatabase", Variant(false));
        setProperty(o, "BarraStato", barra);
        setProperty(o, "ControlloTab", tab);
        letProperty(o, "NumeroTab", Variant(i.tab()));
        // A combo takes its macro flag after its list.
        if (w->kind() != forms::WrapperKind::Combo) letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        if (w->kind() == forms::WrapperKind::Edit) {
            if (i.related) {
                letProperty(o, "GestioneCorrelataAbilitata", Variant(true));
                letProperty(o, "ColonnaGestioneCorrelata", Variant(std::string(i.lookup.column)));
            }
            if (!i.lookup.column.empty()) {
                // Column and field are two names: the field is the control's name without its
                // prefix, "cod_area" for "txtcod_area", while the column is what the table gives
                // for the lookup.
                const std::string campo(i.control.substr(3)), colonna(i.lookup.column);
                letProperty(o, "LookUpAbilitata", Variant(true));
                letProperty(o, "ColonnaRitornoLookUp", Variant(colonna));
                letProperty(o, "CampoRitornoLookUp", Variant(campo));
                letProperty(o, "ColonnaFiltroLookUp", Variant(colonna));
                letProperty(o, "CampoFiltroLookUp", Variant(campo));
                letProperty(o, "TabellaLookUp", Variant(std::string(i.lookup.table)));
            }
            letProperty(o, "MaxLunghezza", Variant(int32_t{i.length}));
            // A year field differs from the other boxes in four properties: type 2 instead of 0,
            // alignment 1, four whole digits, and OpzioneA set to 1.
            letProperty(o, "TipoDato", Variant(int32_t{i.text == Text::Year ? 2 : 0}));
            if (i.text == Text::Year) {
                letProperty(o, "Allineamento", Variant(int16_t{1}));
                letProperty(o, "NumInteri", Variant(int16_t{4}));
            }
            letProperty(o, "OpzioneA", Variant(static_cast<int16_t>(i.text == Text::Year ? 1 : 0)));
            // OpzioneC is on for codes with zero filling and, by name, for txtdes_area, which has
            // none.
            letProperty(o, "OpzioneC", Variant(static_cast<int16_t>(!i.zeroFill.empty() || i.control == "txtdes_area" ? 1 : 0)));
            if (!i.zeroFill.empty())
                letProperty(o, "ZeriRiempimento",
                            Variant(CLng(callWith(parametri, "NumZeriRiempimento", {Variant(std::string(i.zeroFill)), byRef(tr)}))));
        } else if (w->kind() == forms::WrapperKind::Combo) {
            // The key also names the service method: "cboind_recup" gives "ind_recup" and calls
            // Lista_ind_recup. Renaming a combo therefore changes which list it asks for.
            const std::string chiave(i.control.substr(3));
            letProperty(o, "OpzioneLista", Variant(false));
            Variant lista = callWith(indicatori, "Lista_" + chiave, {byRef(tr), byRef(info)});
            std::vector<Voce> voci;
            // The collection counts from 1. The entries are arrays read from their own lower
            // bound, so it does not matter whether they start at 0 or 1. A third element is
            // optional: with two elements the third text stays empty.
            for (int32_t n = CLng(getProperty(lista, "Count")), k = 1; k <= n; ++k) {
                const Variant voce = callWith(lista, "Item", {Variant(k)});
                const SafeArray& e = voce.asArray();
                voci.push_back({textOf(e.at(e.lbound())), textOf(e.at(e.lbound() + 1)),
                                e.size() > 2 ? textOf(e.at(e.lbound() + 2)) : std::string()});
            }
            // Two copies with different lives: servizio_ keeps the service's full list for the
            // rules to choose from, while voci_ follows what the rules leave in the combo and is
            // replaced in scrivi.
            servizio_[chiave] = voci;
            voci_[chiave] = voci;
            SafeArray coppie(0, static_cast<int32_t>(voci.size()) - 1);
            // An empty code is stored as Null. leggi turns a Null value back into "no value", so
            // the two directions agree.
            for (size_t k = 0; k < voci.size(); ++k)
                coppie.set(static_cast<int32_t>(k),
                           Variant(SafeArray::of({voci[k].codice.empty() ? Variant(Null{}) : Variant(voci[k].codice), Variant(voci[k].testo)})));
            if (!voci.empty()) w->setLista(Variant(std::move(coppie)));
            letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        }
        // This first state comes from the table. The loops further down override it for the
        // declarations and for the options that depend on them.
        w->control().setEnabled(i.enabled);
        letProperty(o, "Etichetta", Variant(std::string(i.label)));
        letProperty(o, "NomeCampo", Variant(""));
        letProperty(o, "DescrizioneCampo", Variant(std::string(i.label)));
        letProperty(o, "ToolTip", Variant(std::string(i.hint)));
    }
    // Another application's processing skips the multi-company page with the Tab key.
    if (TipoChiamante == "Z")
        for (std::string_view c : {"cmdRicercaAziende", "cmdSelect", "cmdDeselect", "txtcod_azienda_da", "txtcod_azienda_a",
                                   "usrGrigliaParametri1", "usrGrigliaSelezioni1", "cvdetMultiAzi"})
            control(c).setTabStop(false);
    // The declarations start enabled; the options that follow them start disabled.
    for (std::string_view c : {"chkflg_iva", "chkflg_unicosc", "chkflg_irapsc", "chkflg_unicoenc", "chkflg_irapenc", "chkflg_unicosp",
                               "chkflg_irapsp", "chkflg_unicopf", "chkflg_irappf", "chkflg_studsett", "chkflg_param"})
        control(c).setEnabled(true);
    for (std::string_view c : {"chkflg_elabinfr", "chkflg_cent", "chkflg_sim_iva", "cboind_mod_presiva", "cboind_tipomod770",
                               "cboind_recup", "txtelab_anno", "txtcolleg_anno", "txtraggr_infr"})
        control(c).setEnabled(false);
    // Visible but disabled at the start; the rules decide later whether it can be filled in.
    control("txtraggr_infr").setVisible(true);
    // Has to come after the loops above: the rule starts from the enabled states it finds in the
    // controls, and it needs the combo lists already loaded.
    regola([](incometransfer::Stato& s) { CUModificato(s); return true; });
    if (TipoChiamante == "Z") ImpostaTab(false);
}

// ---- The rules over the controls -------------------------------------------------------------------

incometransfer::Stato frmUrTfRedditi::leggi() const {
    // The table's fields and the labels are laid over the initial state, so an entry that no
    // control feeds keeps its starting value.
    incometransfer::Stato s = statoIniziale();
    for (size_t i = 0; i < Wrappers().size(); ++i) {
        const Field& w = *Wrappers()[i];
        // Position i is the same field in both lists. The checked access throws if leggi is called
        // before CreaClassiVisuali has filled tutti_.
        FieldWrapper& fw = *tutti_.at(i);
        const std::string chiave = chiaveDi(w);
        if (w.kind == Kind::Combo) {
            Combo& cb = s.combo[chiave];
            // voci holds the code and text pairs, lista the texts the box shows right now. They
            // are kept apart because a rule may change the shown texts, and scrivi compares them
            // to see whether the box must be refilled.
            cb.voci = voci_.contains(chiave) ? voci_.at(chiave) : std::vector<Voce>{};
            for (const auto& item : control<forms::ComboBox>(w.control).items()) cb.lista.push_back(item.text);
            const Variant v = fw.Valore();
            // Null and Empty leave valore unset, which differs from an empty text: scrivi writes
            // an unset value back as Null.
            if (!v.isNull() && !v.isEmpty()) cb.valore = textOf(v);
            cb.abilitato = fw.control().enabled();
            // A combo's visibility is not carried, so the rules cannot show or hide one through
            // Stato.
            continue;
        }
        Controllo& c = s[chiave];
        // A check box travels as the text of its number: "0", "1" or, for the third state, "2".
        if (w.kind == Kind::Check) c.valore = std::to_string(fw.Value());
        else if (w.kind == Kind::Label) c.valore = control<forms::Label>(w.control).caption();
        else c.valore = control<forms::TextBox>(w.control).text();
        c.abilitato = fw.control().enabled();
        c.visibile = fw.control().visible();
    }
    // The frame in the list has no caption, so it takes part with its visibility alone; the "lbl"
    // prefix tells the two apart.
    for (std::string_view nome : kEtichette) {
        Controllo& c = s[std::string(nome)];
        if (nome.starts_with("lbl")) c.valore = control<forms::Label>(nome).caption();
        c.visibile = control(nome).visible();
    }
    s.servizio = servizio_;
    s.tipoChiamante = TipoChiamante;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), info = service("ORVSystem_clsInfoSystem");
    // With no utility service, no module counts as active.
    for (const char* modulo : {"MULTCONT", "COGEEX"})
        if (util.holdsObject() && CBool(callWith(util, "ModuloAttivo", {Variant(modulo), byRef(info)}))) s.moduliAttivi.insert(modulo);
    if (auto p = i_objObjectParam.optionalObject<IclsParametriManager>())
        for (const char* k : {"CodAttivita", "CodArea"})
            if (p->Esiste(k)) s.parametriOggetto[k] = textOf(p->Valore(k));
    // Lets a rule look up a description without knowing about COM. An unknown code gives nullopt,
    // which the rule can handle; any other error leaves the rule and regola, and scrivi is then
    // skipped. It holds this form's pointer, so a Stato must not outlive the form.
    s.decodifica = [this](const std::string& campo, const std::string& codice) -> std::optional<std::string> {
        Variant tr = service("ORVTransazione_clsTransazione"), zero(int32_t{0});
        const bool area = campo == "cod_area";
        try {
            // The area decode takes a flag 0 and a second optional argument left out besides.
            std::vector<Variant> args{byRef(tr), Variant(codice), Variant::missing(), byRef(zero)};
            if (area) args.insert(args.end(), {Variant(int16_t{0}), Variant::missing()});
            Variant rs = callWith(decodifiche(), area ? "DecodificaArea" : "DecodificaAttivita", std::move(args));
            return textOf(campoDi(rs, area ? "des_area" : "des_attivita"));
        } catch (const ComError& e) {
            // The constant is unsigned and the error number signed, hence the cast.
            if (e.number() == static_cast<int32_t>(msgCodiceInesistente)) return std::nullopt;
            throw;
        }
    };
    return s;
}

void frmUrTfRedditi::scrivi(incometransfer::Stato& s) {
    for (size_t i = 0; i < Wrappers().size(); ++i) {
        const Field& w = *Wrappers()[i];
        FieldWrapper& fw = *tutti_.at(i);
        const std::string chiave = chiaveDi(w);
        if (w.kind == Kind::Combo) {
            const Combo& cb = s.combo[chiave];
            // Remembered even when the box is not refilled, since the next leggi gets its code and
            // text pairs from here.
            voci_[chiave] = cb.voci;
            auto& box = control<forms::ComboBox>(w.control);
            std::vector<std::string> ora;
            for (const auto& item : box.items()) ora.push_back(item.text);
            // The box is rebuilt only when the texts differ. If the state wants "A", "B" and the
            // box shows "A", "B", "C", it is cleared and filled with two; if they match, it is
            // left alone.
            if (ora != cb.lista) {
                if (!cb.voci.empty()) {
                    SafeArray coppie(0, static_cast<int32_t>(cb.voci.size()) - 1);
                    for (size_t k = 0; k < cb.voci.size(); ++k)
                        coppie.set(static_cast<int32_t>(k), Variant(SafeArray::of({cb.voci[k].codice.empty() ? Variant(Null{}) : Variant(cb.voci[k].codice),
                                                                                 Variant(cb.voci[k].testo)})));
                    fw.setLista(Variant(std::move(coppie)));
                }
                // The texts are put in by hand after setLista because lista may differ from the
                // pairs in voci, and because with no pairs setLista is skipped while the box must
                // still be emptied.
                box.clear();
                for (const std::string& t : cb.lista) box.addItem(t);
            }
            // After the list, since the value is one of the codes in it. This is written on each
            // pass, even when nothing has changed.
            fw.setValore(cb.valore ? Variant(*cb.valore) : Variant(Null{}));
            fw.control().setEnabled(cb.abilitato);
            continue;
        }
        const Controllo& c = s[chiave];
        const std::string valore = c.valore.value_or(std::string());
        if (w.kind == Kind::Check) {
            // "1" gives 1, "2" gives 2, and anything else, an unset value included, gives 0.
            const int16_t v = valore == "1" ? 1 : valore == "2" ? 2 : 0;
            // Check and text boxes are written only when the value differs, so a rule that leaves
            // a field alone does not set it again.
            if (fw.Value() != v) fw.setValue(v);
        } else if (w.kind == Kind::Label) {
            control<forms::Label>(w.control).setCaption(valore);
        } else if (control<forms::TextBox>(w.control).text() != valore) {
            fw.setValore(Variant(valore));
        }
        fw.control().setEnabled(c.abilitato);
        fw.control().setVisible(c.visibile);
    }
    for (std::string_view nome : kEtichette) {
        const Controllo& c = s[std::string(nome)];
        if (nome.starts_with("lbl")) control<forms::Label>(nome).setCaption(c.valore.value_or(std::string()));
        control(nome).setVisible(c.visibile);
    }
    // Moved out and shown last: by the time the user reads a message, the controls already show
    // the result of the rule. Clearing the list keeps a state that is written twice from repeating
    // them.
    const auto messaggi = std::move(s.messaggi);
    s.messaggi.clear();
    for (const Messaggio& m : messaggi) ask(static_cast<int32_t>(m.numero), forms::mb::OKOnly, m.testo1, m.testo2);
}

// ---- The controls bag ------------------------------------------------------------------------------

void frmUrTfRedditi::ControlliToParametri() {
    auto b = bag().optionalObject<IclsParametriManager>();
    for (size_t i = 0; i < kSlotClassiVisuali; ++i) {
        // Slots beyond the last registered field are empty and skipped.
        FieldWrapper* w = i_arrClassiVisuali[i].get();
        if (!w) continue;
        // The bag knows two states for a check box: 1 and the third state 2 both become "1", and 0
        // becomes "0".
        const Variant v = w->kind() == forms::WrapperKind::Check ? Variant(w->Value() != 0 ? "1" : "0") : w->Valore();
        b->ImpostaValore(i_arrNomiClassiVisuali[i], v);
    }
    // The two descriptions are written by name, next to the codes they belong to.
    b->ImpostaValore("des_azienda_da", cv("txtdes_azienda_da")->Valore());
    b->ImpostaValore("des_azienda_a", cv("txtdes_azienda_a")->Valore());
    // With no list loaded the entry is still made, holding Nothing, so a reader finds the key in
    // either case.
    b->AggiungiVoce("detMultiAzi", 4, true, "Elenco Aziende", 3, i_listaAziende.aziende ? Variant(i_listaAziende.aziende) : Variant::nothing());
    // The old copy is taken out before the new one is made; the entry is put back at the end, also
    // when there is no list and copia is Nothing.
    b->Rimuovi("detMultiAziNoFilt");
    // The unfiltered copy is the bag's own; the user's list keeps its filter.
    Variant copia = Variant::nothing();
    if (i_listaAziende.aziende) {
        // The filter is lifted so that the copy gets the hidden rows too, then put back before the
        // copy goes into the bag. This is the user's own recordset, not a duplicate, so a filter
        // left off would show in the list.
        ado::ScopedFilter filtro(i_listaAziende.aziende);
        i_listaAziende.aziende->setFilter(Variant(""));
        Variant util(CreateObject("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
        callWith(util, "CopiaRecordset", {Variant(i_listaAziende.aziende), byRef(copia), Variant(int32_t{0}), Variant("")});
        filtro.restore();
    }
    b->AggiungiVoce("detMultiAziNoFilt", 4, true, "Elenco Aziende", 3, copia);
}

// The load's one copy into the controls comes right after the bag is obtained: a caller's preset of the bag goes first.
void frmUrTfRedditi::ParametriToControlli() {
    if (!presetFatto_) {
        // Set before the call, so the preset is tried once even if it throws, and later loads keep
        // what the bag holds.
        presetFatto_ = true;
        PresetControlli();
    }
    // Fetched after the preset, which hands the bag to a service by reference and may find another
    // object in its place afterwards.
    auto b = bag().optionalObject<IclsParametriManager>();
    for (size_t i = 0; i < kSlotClassiVisuali; ++i) {
        FieldWrapper* w = i_arrClassiVisuali[i].get();
        if (!w) continue;
        const std::string& chiave = i_arrNomiClassiVisuali[i];
        const Variant v = b->Valore(chiave);
        if (w->kind() == forms::WrapperKind::Check) {
            // A Null counts as the empty text: the box is cleared, the load goes on.
            w->ValoreTesto(textOf(v) == "1" ? "1" : "0");
        } else {
            w->setValore(v);
        }
        // The description is filled as soon as the code is in its box. The flag is required by the
        // function but not looked at here.
        if (chiave == "cod_azienda_da" || chiave == "cod_azienda_a") {
            Variant valido(true);
            DecodificaIntervallo(std::string(w->Name()), valido);
        }
    }
    auto& griglia = control<grids::clsGridDettWeb>("cvdetMultiAzi");
    if (MultiAzi() && i_objMultiAzi.holdsObject()) {
        Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
        // The grid is shown the list of the range through its second recordset; the form's own list stays as it was.
        const Variant rs = callWith(i_objMultiAzi, "LeggiAziende",
                                    {byRef(tr), byRef(info), Variant(""), Variant(""), Variant(""), Variant(""), byRef(bag()), Variant(true)});
        griglia.recordset = rs.optionalObject<ado::Recordset>();
    }
    // Set on both paths, with or without a recordset given to the grid just above.
    griglia.svuotata = true;
    for (const char* c : {"txtcod_azienda_da", "txtcod_azienda_a"}) {
        // The starting false has no effect: DecodificaIntervallo sets the flag to true first. Both
        // ends are decoded again here, now that both codes are in their boxes.
        Variant valido(false);
        DecodificaIntervallo(c, valido);
    }
    // One pass over one state, so the rules see each other's changes and the controls are written
    // once. The order counts: the declarations come first, then the period, and raggr_infr is
    // emptied last, which drops both the value from the bag and anything the rules put there.
    regola([](incometransfer::Stato& s) {
        DichiarazioneModificata(s, "flg_iva");
        DichiarazioneModificata(s, "flg_ritenute");
        PeriodoModificato(s);
        s["raggr_infr"].valore = std::string();
        return true;
    });
    // A pass of its own, which reads the controls as the previous one left them.
    AggiornaRedditiSole();
}

// The hand-over of the external tax product, or the preset of another application's run.
void frmUrTfRedditi::PresetControlli() {
    Variant multiAzi(CreateObject(std::string(kFrmUrTfRedditi.classeMultiAzi)));
    // The normal start: with a hand-over the bag is filled from its file, without one it stays as
    // it is.
    if (TipoChiamante != "Z") {
        if (consegna()) LeggiDatiFileIni(i_objObjectParam);
        return;
    }
    control("tabStampaElab").setVisible(true);
    auto p = i_objObjectParam.optionalObject<IclsParametriManager>();
    // The order is the order of the arguments in the call below. A parameter the caller did not
    // give, or a missing parameter object, becomes an empty text.
    std::vector<Variant> valori;
    for (const char* k : {"TipoChiamante", "CodAttivita", "NumEsercizio", "CodArea", "PrgElabStudi"})
        valori.emplace_back(p ? testoBag(*p, k) : std::string());
    Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
    Variant nessuno = Variant::nothing();
    callWith(multiAzi, "ImpostaControlliChiamante",
             {byRef(bag()), info, byRef(tr), byRef(nessuno), valori[0], valori[1], valori[2], valori[3], valori[4]});
}

// Must run before LeggiDatiFileIni, which looks up the file with these names. Running it again
// discards names set through the form's properties.
void frmUrTfRedditi::InizializzaCost() { i_costanti = incometransfer::InizializzaCost(); }

void frmUrTfRedditi::LeggiDatiFileIni(Variant& parametri) {
    auto p = parametri.optionalObject<IclsParametriManager>();
    if (!p) throw vbError(vberr::ObjectRequired, "LeggiDatiFileIni", std::string(kComponente));
    // Keys the caller did not give are left out of the map instead of being entered as empty, so
    // the reader can tell the two apart.
    std::map<std::string, std::string> valori;
    for (const char* k : {"FILE_INI", "AZIENDA", "ANNO_REDDITI", "PATH_FILE"})
        if (p->Esiste(k)) valori[k] = textOf(p->Valore(k));
    // The values are read by an instance of the entry class, which lives only for the read.
    Variant lettore(CreateObject(kComponente));
    Variant util(CreateObject("ORVUtilRedditi.clsUtilRedditi"));
    // The logic lives in a free function that gets its outside access as two callbacks: one reads
    // a variable of the file, the other asks for the caller's flag.
    const auto dati = incometransfer::LeggiDatiFileIni(
        valori, i_costanti,
        [&](const std::string& file, const std::string& sezione, const std::string& variabile) {
            return CStr(callWith(lettore, "ReadINI", {Variant(file), Variant(sezione), Variant(variabile)}));
        },
        [&](const std::string& chiamante, bool flag) {
            return CStr(callWith(util, "TornaFlagChiamante", {Variant(chiamante), Variant(flag)}));
        });
    if (!dati) {
        // A hand-over whose file is not there takes nothing over, silently for the user.
        trace(Variant(CreateObject("ORVMenuDB.clsMenuDB")), "ORVURTfRedditi | FILE_INI non trovato | " + valori["FILE_INI"]);
        // Leaves before the bag is touched and before the period is locked, so the window works as
        // in a normal start.
        return;
    }
    auto b = bag().optionalObject<IclsParametriManager>();
    // The values go into the bag, not into the controls. ParametriToControlli, which started this,
    // copies them over right afterwards.
    for (const auto& [chiave, valore] : dati->controlli) b->ImpostaValore(chiave, Variant(valore));
    // This one goes back into the caller's own parameters, not into the form's bag.
    if (dati->fileXmlExp) p->ImpostaValore("FILE_XML_EXP", Variant(*dati->fileXmlExp));
    // The period comes with the hand-over, so the user cannot change it.
    cv("txtperiodo_anno")->control().setEnabled(false);
}

void frmUrTfRedditi::AggiornaRedditiSole() {
    regola([this](incometransfer::Stato& s) { RegolaRedditiSole(s, consegna()); return true; });
}

// ---- Load and launch ------------------------------------------------------------------------------

void frmUrTfRedditi::RegoleCaricamento() {
    // The list gets the current bag before it is emptied or loaded, because the preset may have
    // replaced the object since the last time.
    i_listaAziende.controlli = bag();
    i_listaAziende.SvuotaGrigliaAnagrafiche();
    // The rules run in sequence on one state: each sees what the ones before it enabled or
    // disabled, and messages appear after the last one. Changing the order can change the result.
    regola([](incometransfer::Stato& s) {
        AreaAttivitaPerModuli(s);
        AbilitaSimulazioneImposte(s);
        AbilitaSimulazioneIva(s);
        AbilitaSimulazioneUnicoSC(s);
        AbilitaSimulazioneUnicoENC(s);
        AbilitaSimulazioneStudi(s);
        AbilitaSimulazioneUnicoPF(s);
        AbilitaSimulazioneUnicoSP(s);
        ImpostaDescrizioniIrap(s);
        ImpostaAreaAttivita(s);
        AvvioCU(s);
        return true;
    });
    // The list is loaded at start only for a hand-over that fills both ends of the range.
    if (consegna() && !Trim(textOf(cv("txtcod_azienda_da")->Valore())).empty() &&
        !Trim(textOf(cv("txtcod_azienda_a")->Valore())).empty())
        CaricaListaAziende();
    // After the rules, because scrivi sets the visibility of each check box from the state and
    // could show it again.
    cv("chkflg_tf_tesmo")->control().setVisible(false);
    // Off first, then on if the list has rows, so a missing list and an empty one end the same
    // way.
    control("cmdSelect").setEnabled(false);
    control("cmdDeselect").setEnabled(false);
    if (i_listaAziende.aziende && i_listaAziende.aziende->RecordCount() > 0) {
        control("cmdSelect").setEnabled(true);
        control("cmdDeselect").setEnabled(true);
    }
}

// A transfer to the 770 runs only once the user confirms it.
bool frmUrTfRedditi::ConfermaLancio() {
    // Reads the bag, not the check box: the controls must have been copied into it first, or the
    // answer rests on older values.
    auto b = bag().optionalObject<IclsParametriManager>();
    if (testoBag(*b, "flg_ritenute") != "1") return true;
    // Any answer other than No lets the run go on.
    return ask(msgConferma770, forms::mb::YesNo | forms::mb::Question) != forms::mb::No;
}

// ---- Companies ------------------------------------------------------------------------------------

void frmUrTfRedditi::CaricaListaAziende() {
    // The bag is lent to the list and taken back after the load, in case the list has put another
    // object there. TornaAziendeSelezionate does the same.
    i_listaAziende.controlli = bag();
    i_listaAziende.CaricaListaAziende(MultiAzi());
    controlli_ = i_listaAziende.controlli;
}

bool frmUrTfRedditi::TornaAziendeSelezionate(Variant& aziende) {
    const bool multiSessione =
        CLng(optional(service("ORVSystem_clsInfoSystem"), "TipoSessione", Variant(int32_t{0}))) == kSessioneMultiAzienda;
    i_listaAziende.controlli = bag();
    // The second argument is false in one case: a session of type 8 not started by "Z". Type 8
    // with "Z" gives true, and so does type 0, which is also assumed when the session has no
    // TipoSessione.
    const bool ok = i_listaAziende.TornaAziendeSelezionate(aziende, !multiSessione || TipoChiamante == "Z", MultiAzi());
    controlli_ = i_listaAziende.controlli;
    return ok;
}

// ---- Related programs ------------------------------------------------------------------------------

std::vector<printjob::PrintJobForm::CampoRegistrato> frmUrTfRedditi::campiRegistrati() {
    // In slot order and without gaps, so a position here is not a slot number if a slot in between
    // is empty.
    std::vector<CampoRegistrato> out;
    for (size_t i = 0; i < kSlotClassiVisuali; ++i)
        if (i_arrClassiVisuali[i]) out.push_back({i_arrNomiClassiVisuali[i], i_arrClassiVisuali[i]});
    return out;
}

// Gives pairs of field and column, which have the same name here. A control with no related
// program gets an empty list.
std::vector<printjob::PrintJobForm::CampoColonna> frmUrTfRedditi::campiCorrelati(const std::string& controllo) {
    if (controllo == "txtcod_area") return {{"cod_area", "cod_area"}};
    if (controllo == "txtcod_attivita") return {{"cod_attivita", "cod_attivita"}};
    return {};
}

// A subject code of the range: its name into the description box. Every code goes to the
// decode service, an empty one too. A search text that names no subject opens the box's
// lookup and leaves the box as typed; any other code the service refuses is emptied.
void frmUrTfRedditi::DecodificaIntervallo(const std::string& campo, Variant& valido) {
    // Any name other than "txtcod_azienda_da" is taken as the upper end of the range.
    const std::string descrizione = campo == "txtcod_azienda_da" ? "txtdes_azienda_da" : "txtdes_azienda_a";
    Ref<FieldWrapper> w = cv(campo);
    const std::string codice = textOf(w->Valore());
    // Assumed good until the service refuses it. The flag is assigned on both paths, so callers
    // need not prepare it.
    valido.deref().assign(Variant(true));
    Variant tr = service("ORVTransazione_clsTransazione"), zero(int32_t{0});
    try {
        Variant rs = callWith(decodifiche(), "DecodificaAnagrafica", {byRef(tr), Variant(codice), Variant::missing(), byRef(zero)});
        cv(descrizione)->setValore(campoDi(rs, "des_ragsoc"));
    } catch (const ComError& e) {
        // Set before the lookup can open, since that path returns early and the typed text must
        // not count as a valid code.
        valido.deref().assign(Variant(false));
        if (e.number() == static_cast<int32_t>(msgCodiceInesistente)) {
            Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
            // An empty code is never taken as a search text: it goes on to the message and is
            // emptied below.
            if (!codice.empty() && CBool(callWith(util, "TestoRicerca", {byRef(tr), Variant(codice)}))) {
                w->LookUp();
                return;
            }
            const std::string utente = textOf(optional(service("ORVSystem_clsInfoSystem"), "CodUtente", Variant("")));
            ask(msgSoggettoNonDecodificato, forms::mb::OKOnly, codice, utente);
        } else if (e.number() != static_cast<int32_t>(msgCodiceObsoleto)) {  // an obsolete code is emptied silently
            ask(e.number(), forms::mb::OKOnly);
        }
        // Comes after the message, which still shows the code as typed.
        w->setValore(Variant(""));
        if (w->control().available()) setFocus(w->control());
    }
}

Variant& frmUrTfRedditi::decodifiche() const {
    // Created at the first decode and reused. The function is const because leggi reaches it
    // through the decode callback, so the member is a cache that may change in a const object.
    if (!i_objDecodifiche.holdsObject()) i_objDecodifiche = Variant(CreateObject("ORVDecodifiche.clsDecodifiche"));
    return i_objDecodifiche;
}

void frmUrTfRedditi::Form_Unload(int16_t& Cancel) {
    // The base class goes first, while the wrappers still exist.
    PrintJobForm::Form_Unload(Cancel);
    i_objDecodifiche = Variant::nothing();
    releaseWrappers(i_arrClassiVisuali);
    // The handlers hold this form's pointer. A wrapper handed out through the FieldWrapper
    // property may live on after the form, so it is cut off from them before the list is cleared.
    for (Ref<FieldWrapper>& w : tutti_)
        if (w) w->events().disconnectAll();
    tutti_.clear();
}

const ClassInfo& frmUrTfRedditi::info() const {
    static const ClassInfo table = [] {
        using T = frmUrTfRedditi;
        // An unchecked cast: the table may be used only with forms of this class.
        auto self = [](forms::Form& f) -> T& { return static_cast<T&>(f); };
        Members<forms::Form> m("frmUrTfRedditi", "", Guid{}, Guid{});
        // These steps take no arguments and are published under their method names, so callers can
        // run them by name.
        printjob::addSteps<T>(m, {{"ControlliToParametri", &T::ControlliToParametri},
                                  {"ParametriToControlli", &T::ParametriToControlli}});
        m.method("SoloIvaSelezionata", {}, VarType::Boolean,
                 [self](forms::Form& f, CallArgs&) { return Variant(SoloIvaSelezionata(self(f).leggi())); });
        printjob::addSteps<T>(m, {{"CaricaListaAziende", &T::CaricaListaAziende},
                                  {"AggiornaRedditiSole", &T::AggiornaRedditiSole},
                                  {"InizializzaCost", &T::InizializzaCost}});
        m.method("LeggiDatiFileIni", {byRefParam("a_objObjectParam")}, VarType::Empty, [self](forms::Form& f, CallArgs& a) {
            // The argument comes by reference, and the deref passes on the caller's own variable
            // rather than a copy.
            self(f).LeggiDatiFileIni(a[0].deref());
            return Variant();
        });
        m.method("TornaAziendeSelezionate", {byRefParam("a_rsAziende")}, VarType::Boolean, [self](forms::Form& f, CallArgs& a) {
            return Variant(self(f).TornaAziendeSelezionate(a[0].deref()));
        });
        m.method("SelezionaAziende", {param("a_blnValore", VarType::Boolean)}, VarType::Empty, [self](forms::Form& f, CallArgs& a) {
            self(f).i_listaAziende.SelezionaAziende(CBool(a[0]));
            return Variant();
        });
        // The ten names of the hand-over file, each a text variable of the form.
        for (const auto& [name, member] :
             {std::pair{"FILE_INI_SECTION_REDDITI", &CostantiIni::FILE_INI_SECTION_REDDITI},
              std::pair{"FILE_INI_PI_REDDITI", &CostantiIni::FILE_INI_PI_REDDITI}, std::pair{"FILE_INI_CF_REDDITI", &CostantiIni::FILE_INI_CF_REDDITI},
              std::pair{"FILE_INI_AZ_REDDITI", &CostantiIni::FILE_INI_AZ_REDDITI}, std::pair{"FILE_INI_AN_REDDITI", &CostantiIni::FILE_INI_AN_REDDITI},
              std::pair{"FILE_INI_RS_REDDITI", &CostantiIni::FILE_INI_RS_REDDITI}, std::pair{"FILE_INI_EXP", &CostantiIni::FILE_INI_EXP},
              std::pair{"FILE_INI_FLG", &CostantiIni::FILE_INI_FLG}, std::pair{"FILE_INI_MSG_ERR", &CostantiIni::FILE_INI_MSG_ERR},
              std::pair{"FILE_INI_CHIAMANTE", &CostantiIni::FILE_INI_CHIAMANTE}}) {
            // Both closures keep their own copy of the member pointer, since the list the loop
            // runs over is gone once the table is built.
            std::string CostantiIni::*nome = member;
            m.get(name, {}, VarType::String, [self, nome](forms::Form& f, CallArgs&) { return Variant(self(f).i_costanti.*nome); });
            m.let(name, {param("v", VarType::String)}, [self, nome](forms::Form& f, CallArgs& a) {
                // A name set here is used by the next LeggiDatiFileIni, so a caller can point the
                // reading at other sections or variables.
                self(f).i_costanti.*nome = CStr(a[0]);
                return Variant();
            });
        }
        // Returns the member as it is, without creating the bag: before the first use it holds no
        // object.
        m.get("ControlliUser", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) { return self(f).controlli_; });
        // The wrapper of a control by its name, the description boxes' included (5 for a control without one).
        m.get("FieldWrapper", {param("a_strControllo", VarType::String)}, VarType::Object, [self](forms::Form& f, CallArgs& a) {
            return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(self(f).cv(CStr(a[0])).get()))));
        });
        m.get("i_intNumClassiVisuali", {}, VarType::Integer,
              [self](forms::Form& f, CallArgs&) { return Variant(self(f).i_intNumClassiVisuali); });
        m.get("i_arrNomiClassiVisuali", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) {
            // The array has the full number of slots, not just the used ones, so an index means
            // the same here as in the form; unused slots are left unset.
            SafeArray names(0, static_cast<int32_t>(kSlotClassiVisuali) - 1);
            for (size_t i = 0; i < kSlotClassiVisuali; ++i)
                if (!self(f).i_arrNomiClassiVisuali[i].empty()) names.set(static_cast<int32_t>(i), Variant(self(f).i_arrNomiClassiVisuali[i]));
            return Variant(std::move(names));
        });
        // The form's own members are joined to the template's table, and the result is built once
        // for all instances.
        return printjob::printJobTable("frmUrTfRedditi", guid("{3E8C1F52-7A46-4B9D-8E21-5D0C6F7A9B33}"),
                                       m.build().membersToJoin());
    }();
    return table;
}

}  // namespace orv::incometransfer
