/*
 * Builds a COM module of print-job forms and a scripted multi-company object for tests. Each form
 * class creates its controls by code and later copies the text boxes into a parameter bag under
 * fixed keys; the multi-company form extends the basic one with a company range. The object at the
 * end reads the companies in that range from the database and simulates a run, tracing the
 * companies it was given. What a test sets beforehand and what a run leaves behind pass through
 * one state shared by the whole process, so the outcome must be set before the run it is meant
 * for.
 */
#include "tests/forms/printjob_test_form.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/module.h"
#include "platform/com/vb.h"
#include "platform/forms/control.h"
#include "platform/forms/tab_control.h"
#include "suite/grids/grids.h"

namespace orv::test {

const printjob::PrintJobDescriptor kFrmUrProva{
    .formName = "frmUrProva",
    .component = "ORVTestPrintJob.clsUrProva",
    .classeElabora = "ORVBGLanciaStampe.clsElabora",
    .classeCorrelazione = "ORVBGLanciaStampe.clsCrLanciaStampe",
    .classeMultiAzi = "ORVBGLanciaStampe.clsMultiAzi",
    .multiAzi = false,
    .solaLettura = true,
    .versione = "2.00.0544",
};

// The factory returns a new form on each call, already converted to the base reference type. This
// descriptor feeds classInfo just below.
const printjob::EntryDescriptor kClsUrProva{"clsUrProva", "ORVTestPrintJob.clsUrProva",
                                            guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C1}"),
                                            guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C2}"),
                                            [] { return Ref<printjob::PrintJobForm>(make<frmUrProva>()); }};

// The class description is built on the first call and kept for the life of the module, so the
// returned reference stays valid.
const ClassInfo& clsUrProva::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrProva);
    return info;
}

// Unlike the descriptor above, this one switches multi-company mode on and names the test object
// defined further down. The text in classeMultiAzi has to match the name that object registers in
// its own classInfo.
const printjob::PrintJobDescriptor kFrmUrProvaMulti{
    .formName = "frmUrProvaMulti",
    .component = "ORVTestPrintJob.clsUrProvaMulti",
    .classeElabora = "ORVBGLanciaStampe.clsElabora",
    .classeCorrelazione = "ORVBGLanciaStampe.clsCrLanciaStampe",
    .classeMultiAzi = "ORVTestPrintJob.clsMultiAziProva",
    .multiAzi = true,
    .solaLettura = true,
    .versione = "2.00.0544",
};

const printjob::EntryDescriptor kClsUrProvaMulti{"clsUrProvaMulti", "ORVTestPrintJob.clsUrProvaMulti",
                                                 guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C3}"),
                                                 guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C4}"),
                                                 [] { return Ref<printjob::PrintJobForm>(make<frmUrProvaMulti>()); }};

const ClassInfo& clsUrProvaMulti::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrProvaMulti);
    return info;
}

// The identifiers ending in C5 and C6 belong to clsMultiAziProva, which is why this pair goes on
// with C7 and C8. A new class needs a pair not used by any other.
const printjob::EntryDescriptor kClsUrProvaChiavi{"clsUrProvaChiavi", "ORVTestPrintJob.clsUrProvaChiavi",
                                                  guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C7}"),
                                                  guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C8}"),
                                                  [] { return Ref<printjob::PrintJobForm>(make<frmUrProvaChiavi>()); }};

const ClassInfo& clsUrProvaChiavi::classInfo() {
    static const ClassInfo info = buildInfo(kClsUrProvaChiavi);
    return info;
}

// Accepts whatever companies are chosen and leaves the argument untouched.
bool frmUrProva::ControllaAziende(Variant&) { return true; }

// Looks the tab up by name, so tabStampaElab must exist before this runs. The control names given
// here are the ones used later to read the values back.
void frmUrProva::CreaControlli() {
    auto& tab = control<forms::TabControl>("tabStampaElab");
    auto& box = addIn<forms::TextBox>(&tab, 0, "txtdes_nota");
    box.setGeometry({240, 900, 3000, 300});
    // The wrapper is held in a member, so it outlives this method along with the box it is bound
    // to.
    cvtxtdes_nota_ = make<forms::clsEdit>();
    cvtxtdes_nota_->bind(box);
    // A list control, which the user's layout may fill from a query.
    addIn<grids::ORVSelezione>(&tab, 0, "lstCausali").setGeometry({3480, 900, 3000, 1200});
    // The report parameters on page 2 and the selections on page 3, each in its frame.
    auto& stampa = addIn<forms::Frame>(&tab, 2, "FrametabStampaElab_2", "");
    stampa.setGeometry({180, 420, 11145, 4710});
    // The parent here is the frame and not the tab, so the page argument is -1; the frame itself
    // carries the page number.
    addIn<grids::usrGrigliaParametri>(&stampa, -1, "usrGrigliaParametri1").setGeometry({0, 0, 11115, 4695});
    auto& selezioni = addIn<forms::Frame>(&tab, 3, "FrametabStampaElab_3", "");
    selezioni.setGeometry({180, 420, 11205, 4770});
    addIn<grids::usrGrigliaSelezioni>(&selezioni, -1, "usrGrigliaSelezioni1").setGeometry({0, 0, 11115, 4635});
}

void frmUrProva::aggiungi(const char* key, const std::string& value) {
    // The bag is created on the first value and reused afterwards, so successive calls add to the
    // same object.
    if (!controlli_.isObject() || controlli_.isNothing()) controlli_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    std::vector<Variant> args{Variant(key), Variant(value)};
    call(controlli_, "Aggiungi", args);
}

std::vector<printjob::PrintJobForm::CampoColonna> frmUrProva::campiCorrelati(const std::string& controllo) {
    // One pair is returned for the note box, and an empty list for every other control name.
    if (controllo == "txtdes_nota") return {{"des_nota", "cod_nota"}};
    return {};
}

void frmUrProva::ControlliToParametri() { aggiungi("des_nota", control<forms::TextBox>("txtdes_nota").text()); }

void frmUrProvaMulti::CreaControlli() {
    // The base controls come first; this class then adds its own on page 4 of the same tab.
    frmUrProva::CreaControlli();
    auto& tab = control<forms::TabControl>("tabStampaElab");
    auto& da = addIn<forms::TextBox>(&tab, 4, "txtcod_azienda_da");
    da.setGeometry({1515, 30, 900, 285});
    auto& a = addIn<forms::TextBox>(&tab, 4, "txtcod_azienda_a");
    a.setGeometry({1515, 390, 900, 285});
    // Each pair joins a text box to the address of the member that will own its wrapper, so both
    // ends of the range get the same treatment: create, bind, then attach the company search to
    // the bound wrapper.
    for (auto [box, w] : {std::pair{&da, &cvtxtcod_azienda_da_}, std::pair{&a, &cvtxtcod_azienda_a_}}) {
        *w = make<forms::clsEdit>();
        (*w)->bind(*box);
        collegaRicercaAzienda(*w);
    }
    addIn<forms::CommandButton>(&tab, 4, "cmdRicercaAziende", "&Ricerca Aziende").setGeometry({3000, 30, 1500, 285});
    addIn<forms::CommandButton>(&tab, 4, "cmdSelect", "Seleziona").setGeometry({3000, 390, 1500, 285});
    addIn<forms::CommandButton>(&tab, 4, "cmdDeselect", "Deseleziona").setGeometry({4600, 390, 1500, 285});
    addIn<grids::clsGridDettWeb>(&tab, 4, "cvdetMultiAzi").setGeometry({0, 1170, 7000, 2000});
    // Called last, when the range boxes, the buttons and the grid have all been added.
    collegaListaAziende();
}

void frmUrProvaMulti::ControlliToParametri() {
    // The base values go into the same bag before the range. The two keys added here are the ones
    // leggiAziende looks up.
    frmUrProva::ControlliToParametri();
    aggiungi("cod_azienda_da", control<forms::TextBox>("txtcod_azienda_da").text());
    aggiungi("cod_azienda_a", control<forms::TextBox>("txtcod_azienda_a").text());
}

namespace {

Variant menuDb() { return Variant(CreateObject("ORVMenuDB.clsMenuDB")); }

// Returns trimmed text, or an empty string when the bag is not an object, is Nothing, lacks the
// key, or holds Null or Empty. The object test comes first because the calls need a live object. A
// value of " 001 " comes back as "001", and one made of blanks counts as empty.
std::string bagText(const Variant& bag, const char* key) {
    std::vector<Variant> k{Variant(key)};
    if (!bag.isObject() || bag.isNothing() || !vb::CBool(call(bag, "Esiste", k))) return {};
    const Variant v = call(bag, "Valore", k);
    return v.isNull() || v.isEmpty() ? std::string() : vb::Trim(vb::CStr(v));
}

// The multi-company object of the test component. A test may give the next
// run the errors and warnings it reports, or an error number it raises; every
// run notes the currency data it was handed, whose address ValutaRicevuta
// answers once (the text of indirizzo).
class clsMultiAziProva final : public DispatchObject<clsMultiAziProva, IDispatch> {
public:
    // Gives the object's IUnknown address as decimal text. It serves to compare identity while the
    // object is alive, and keeps no reference to it.
    static std::string indirizzo(const Variant& o) { return std::to_string(reinterpret_cast<uintptr_t>(o.asUnknown().get())); }
    struct Esito {
        Variant errori, warning;
        std::string valuta;  // the address of the currency data received, kept as text so that nothing is held
        int32_t errore = 0;
    };
    // One instance serves the whole process, so a value set through one COM object is seen by a
    // run started on another.
    static Esito& esito() {
        static Esito e;
        return e;
    }
    static const ClassInfo& classInfo() {
        using T = clsMultiAziProva;
        using VT = VarType;
        static const ClassInfo info = [] {
            Members<T> m("clsMultiAziProva", "ORVTestPrintJob.clsMultiAziProva", guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C5}"),
                         guid("{8C2D4E61-7A3B-4F95-B0C1-D2E3F4A5B6C6}"));
            // Both names share one handler, which hands out a new parameter manager on every call.
            for (const char* name : {"TornaParametriMultiAzi", "TornaControlliMultiAzi"})
                m.method(name, {optByRefParam("a_objTransazione"), optByRefParam("a_objInfoSystem"), optByRefParam("a_objElabOpzioni")},
                         VT::Object, [](T&, CallArgs&) { return Variant(CreateObject("ORVObjectParam.clsParametriManager")); });
            // Just the transaction (index 0) and the controls bag (index 6) are used; the
            // arguments between them do not affect the rows.
            m.method("LeggiAziende",
                     {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), optParam("a1"), optParam("a2"),
                      optParam("a_strWhere"), optParam("a_strOrderBy"), byRefParam("a_objControlli")},
                     VT::Object, [](T&, CallArgs& a) { return leggiAziende(a[0].deref(), a[6].deref()); });
            std::vector<ParamInfo> p;
            // Names count from 1 while the handler indexes from 0: a[3] is "a4", a[8] is "a9" and
            // a[12] is "a13".
            for (int i = 1; i <= 18; ++i) p.push_back(optByRefParam("a" + std::to_string(i)));
            m.method("AvviaElaboraMultiAzi", std::move(p), VT::Boolean, [](T&, CallArgs& a) {
                std::string nomi;
                // The count is tested first because ADO raises an error on MoveFirst with no rows.
                // Companies 001 and 002 give "001,002", traced as "clsMultiAziProva | 001,002";
                // without rows nothing follows the bar.
                if (auto rs = a[12].deref().asObject<ado::Recordset>(); rs && rs->RecordCount() > 0)
                    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                        nomi += (nomi.empty() ? "" : ",") + vb::CStr(rs->Fields(Variant("cod_azienda")).Value());
                std::vector<Variant> args{Variant::byRef(a[3].deref()), Variant("clsMultiAziProva | " + nomi), Variant("")};
                call(menuDb(), "ScriviTrace", args);
                Esito& e = esito();
                const Variant& valuta = a[8].deref();
                // Overwritten on every run, so an argument that is not an object clears the
                // address left by an earlier one.
                e.valuta = valuta.holdsObject() ? indirizzo(valuta) : std::string();
                // The number is reset before the throw, so it fails one run only. By then the
                // trace and the currency address are recorded, while pending errors and warnings
                // stay stored for the next run that completes.
                const int32_t errore = std::exchange(e.errore, 0);
                if (errore != 0) throw ComError(errore, "run interrupted", "clsMultiAziProva");
                // Results go back through the caller's by-reference arguments and are cleared
                // here. If a test set none, an empty Variant is assigned.
                a[5].deref().assign(std::exchange(e.errori, Variant()));
                a[6].deref().assign(std::exchange(e.warning, Variant()));
                return Variant(true);
            });
            m.let("EsitoErrori", {param("v")}, [](T&, CallArgs& a) {
                esito().errori = a[0].deref();
                return Variant();
            });
            m.let("EsitoWarning", {param("v")}, [](T&, CallArgs& a) {
                esito().warning = a[0].deref();
                return Variant();
            });
            // Setting 0 withdraws a pending error, since a run throws only for a non-zero number.
            m.let("ErroreElaborazione", {param("v", VT::Long)}, [](T&, CallArgs& a) {
                esito().errore = a[0].asLong();
                return Variant();
            });
            // Reading empties the stored address, so a second read without a run in between
            // returns an empty string.
            m.get("ValutaRicevuta", {}, VT::String, [](T&, CallArgs&) { return Variant(std::exchange(esito().valuta, std::string())); });
            return m.build();
        }();
        return info;
    }

    // The companies of the range (an empty end is open), unticked, none of them a VAT group member.
    static Variant leggiAziende(Variant& tr, const Variant& controlli) {
        const std::string da = bagText(controlli, "cod_azienda_da"), a = bagText(controlli, "cod_azienda_a");
        // This flag decides both the SQL text and the number of bound values, which must agree.
        // From 001 to 005 gives two placeholders and two values; with no upper end there is one of
        // each.
        const bool chiuso = !a.empty();
        std::vector<Variant> args{Variant::byRef(tr),
                                  Variant(std::string("SELECT cod_azienda, des_azienda FROM SY_AZIENDE WHERE cod_azienda >= ?") +
                                          (chiuso ? " AND cod_azienda <= ?" : "") + " ORDER BY cod_azienda"),
                                  Variant(chiuso ? SafeArray::of({Variant(da), Variant(a)}) : SafeArray::of({Variant(da)}))};
        auto rows = call(menuDb(), "ApriRsSistema", args).asObject<ado::Recordset>();
        auto out = ado::Recordset::create();
        // Fields are defined before Open, and appendRow below passes its values in this same
        // order.
        out->Fields().Append("cod_azienda", ado::DataType::VarWChar, 10);
        out->Fields().Append("des_azienda", ado::DataType::VarWChar, 80);
        out->Fields().Append("flg_flag", ado::DataType::VarWChar, 1);
        out->Fields().Append("flg_sogg_agg", ado::DataType::Integer);
        out->Open();
        if (rows && rows->RecordCount() > 0)
            for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
                out->appendRow({rows->Fields(Variant("cod_azienda")).Value(), rows->Fields(Variant("des_azienda")).Value(),
                                Variant("0"), Variant(int32_t{0})});
        // Rewinds after the appends so the caller starts at the first company. With no matches the
        // caller still gets an open recordset, just without rows.
        if (out->RecordCount() > 0) out->MoveFirst();
        return Variant(out);
    }
};

}  // namespace

}  // namespace orv::test

namespace {
// Defined after the entry descriptors, which are therefore initialised before it within this
// translation unit. A further COM class must be listed here for the exports below to serve it.
const orv::Module kModule{orv::classEntry<orv::test::clsUrProva>(), orv::classEntry<orv::test::clsUrProvaMulti>(),
                          orv::classEntry<orv::test::clsUrProvaChiavi>(), orv::classEntry<orv::test::clsMultiAziProva>()};
}

// C linkage keeps the export names unmangled, because COM and the registration tools find these
// functions by name.
extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* clsid, const orv::Guid* iid, void** out) {
    return kModule.getClassObject(clsid, iid, out);
}
