/*
 * Runs a job frame at once or prepares it for the queue, and supplies the services around a run,
 * from the findings report to the schedule and test-case dialogs. The free functions read their
 * arguments by position, so their indexes must match the parameter lists registered by the
 * templates in the header. The schedule editor and the test-case dialog each put one question to
 * the answer source and treat an empty answer as a cancel. The editor reaches the schedule only
 * through its DataOra property and creates one by ProgID when the caller has none.
 */
#include "suite/client/job_launch.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/job_arguments.h"
#include "suite/interfaces/saved_settings_location.h"
#include "suite/utilities/error_list.h"

namespace orv::client::launch {

namespace {
// Each constant is a separate bit, so one action word can carry several steps, joined with | and
// tested with &.
constexpr int32_t kAccoda = 0x1, kValida = 0x2, kElabora = 0x10, kStampa = 0x20, kFineElabora = 0x40;
constexpr const char* kSource = "ORVClientApp.clsClientApp";

// Nothing reads as empty text here, so optional values can be passed without a test at each call.
std::string textOf(const Variant& v) { return v.isNothing() ? std::string() : vb::textOf(v); }
}  // namespace

// Arguments: 0 the frame, 1-17 the frame's own in its order, 18 the macro object.
Variant AvviaElaboraRicorsivaBKG(CallArgs& a) {
    // Both objects are checked before anything is stored or called, so a refused launch has no
    // side effects.
    if (!a[0].holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "il lavoro da lanciare", kSource);
    Variant& opzioni = a[11];
    if (!opzioni.holdsObject()) throw vbError(vberr::ObjectVariableNotSet, "le opzioni di elaborazione", kSource);
    // This is the caller's own variable, not a copy; assigning to it at the end is what hands the
    // action word back.
    Variant& azione = a[5].deref();
    // local takes the place of the omitted optional arguments. slot gives a reference either to it
    // or to the caller's variable, so what a callee writes reaches the caller only for an argument
    // that was given.
    Variant local = Variant::nothing(), attiva(vb::CBool(a[14]));
    auto slot = [&](size_t i) { return a.given(i) ? Variant::byRef(a[i]) : Variant::byRef(local); };
    const bool background = vb::CBool(getProperty(opzioni, "BKG"));
    // The frame works on this copy, which keeps the queueing word of a background run out of the
    // caller's variable.
    Variant word = azione;
    if (background) {
        // The job the server runs: the word of the run without the queueing bit; a word
        // that only asks to queue runs the whole job (with the report's print when it has one).
        int32_t run = vb::CLng(azione) & ~kAccoda;
        // Worked values: 0x1 leaves 0, which becomes 0x2 | 0x10 | 0x40 = 0x52, or 0x72 when the
        // options name a report. 0x13 leaves 0x12, which already has the processing bit and is
        // stored as it is, without a print bit.
        if ((run & kElabora) == 0) {
            run |= kValida | kElabora | kFineElabora;
            if (!vb::Trim(textOf(getProperty(opzioni, "NomeReport"))).empty()) run |= kStampa;
        }
        Variant bkg(CreateObject("ORVUtilitaBKG.clsUtilitaBKG"));
        // The list is positional. The where clause and the SQL go as plain text values, while the
        // three collections and the options go by reference.
        std::vector<Variant> prep{Variant(run), Variant::byRef(a[1]), Variant::byRef(a[2]), Variant::byRef(a[3]),
                                  Variant(textOf(a[8])), Variant(textOf(a[13])), attiva, Variant(vb::CBool(slot(15))),
                                  slot(16), Variant::byRef(opzioni)};
        // The arguments are stored before the frame is asked to queue; if this call throws, the
        // frame is not called at all.
        call(bkg, "PreparaElaborazione", prep);
        // The steps to run are already stored in run, so the frame gets only 0x2 | 0x1 = 0x3.
        word = Variant(kValida | kAccoda);
    }
    // Arguments are placed by their JobArg name, so the frame's own order is not repeated here.
    // The locals passed by reference (word, and local through slot) must live until the call
    // returns.
    FrameArguments args;
    args.ref(JobArg::Controlli, a[1]).ref(JobArg::Formule, a[2]).ref(JobArg::Parametri, a[3]);
    args.ref(JobArg::Transazione, a[4]).ref(JobArg::Azione, word).ref(JobArg::Errori, a[6]);
    args.ref(JobArg::Warning, a[7]).ref(JobArg::Where, a[8]).ref(JobArg::GestVal, a[9]);
    args.ref(JobArg::InfoSystem, a[10]).ref(JobArg::Opzioni, opzioni).ref(JobArg::ElabSystem, a[12]);
    args.ref(JobArg::Sql, a[13]).set(JobArg::TransazioneAttiva, attiva);
    args.set(JobArg::WarningBloccanti, slot(15)).set(JobArg::ObjectParam, slot(16)).set(JobArg::Pianifica, slot(17));
    const bool ok = vb::CBool(call(a[0].deref(), "AvviaElabora", args.args()));
    // A direct run returns the word as the frame left it. After a background run the caller still
    // has the word it passed in, not the 0x3 used for queueing.
    if (!background) azione.assign(word);
    return Variant(ok);
}

// Errors (argument 0) are listed before warnings (argument 1), one per line under the run's
// identifier, in a single message box. A list without entries adds no line.
void ReportFineElaborazione(CallArgs& a) {
    std::string text = "Elaborazione " + textOf(a[2]);
    for (size_t l = 0; l < 2; ++l)
        for (const auto& e : utilities::entriesOf(a[l])) text += "\n" + textOf(e[utilities::kText]);
    forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Information, textOf(a[3]));
}

Variant TornaLayoutUtente(CallArgs& a) {
    const Variant& documento = a[2].deref();
    // A blank document number selects the rows stored under prg_subvoce 0.
    const int32_t prg = documento.isBlank() ? 0 : vb::CLng(documento);
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    // The values are bound to the three ? marks in the order of the array, so a change to the
    // WHERE clause needs the same change there.
    std::vector<Variant> args{Variant::byRef(a[0].deref()),
                              Variant("SELECT ind_layout, cod_campo_alias, flg_disabilitato, flg_invisibile, des_valore_default "
                                      "FROM SY_LAYOUT_STAMPE_ELAB WHERE cod_subvoce = ? AND prg_subvoce = ? AND cdn_query = ? "
                                      "ORDER BY prg_riga"),
                              Variant(SafeArray::of({Variant(textOf(a[1])), Variant(prg), Variant(a[3].asLong())}))};
    return call(menu, "ApriRsSistema", args);
}

Variant ImpacchettaParametriElaborazione(CallArgs& a) {
    // Key i names argument i, so this table must stay in step with the parameter list in
    // addUtilityMembers; argument 8, a_enElabActionBKG, is stored as ElabActionBKG.
    static constexpr const char* kChiavi[] = {"ControlliUser", "Formule",       "Parametri",   "Where",
                                              "GestVal",       "InfoSystem",    "SQL",         "ObjectParam",
                                              "ElabActionBKG", "ElabOpzioni",   "ElabSystem",  "TransazioneAttiva",
                                              "Recordset"};
    Variant bag(CreateObject("ORVObjectParam.clsParametriManager"));
    for (size_t i = 0; i < std::size(kChiavi); ++i) {
        // An omitted argument is added as an empty value, so the bag receives every key whatever
        // the caller passes.
        std::vector<Variant> args{Variant(kChiavi[i]), a.given(i) ? a[i].deref() : Variant()};
        call(bag, "Aggiungi", args);
    }
    return bag;
}

// The variable is read at each call, and an empty value counts as unset. The default depends on
// the current directory at that moment. The result ends in "/" so that a file name can be appended
// directly; the folder is not created here.
std::string exportFolder() {
    const char* dir = std::getenv("ORV_EXPORT_DIR");
    const std::filesystem::path base = dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path() / "export";
    return base.string() + "/";
}

bool EsistonoWarningTipo(const Variant& warning, int16_t tipo) {
    for (const auto& e : utilities::entriesOf(warning)) {
        // Only the number -1 in the sixth value makes a warning block. IsNumeric is tested first
        // so that CLng is not given a value it cannot convert.
        const bool blocca = vb::IsNumeric(e[utilities::kSixth]) && vb::CLng(e[utilities::kSixth]) == -1;
        const bool campo = !textOf(e[utilities::kField]).empty();
        // Kinds 1 and 2 are opposites, while kind 3 ignores blocking: a warning with -1 and a
        // field name answers True to 2 and 3, False to 1. Any other kind gives False.
        if ((tipo == 1 && !blocca) || (tipo == 2 && blocca) || (tipo == 3 && campo)) return true;
    }
    return false;
}

namespace {

// The schedule of a job: when it is to run. Its XML text, <ElabPianifica
// DataOra="serial"/>, loads back into a schedule unchanged.
class clsElabPianifica final : public DispatchObject<clsElabPianifica, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsElabPianifica;
        // The member table is built at the first call and shared by all instances; the lambdas
        // receive the instance as o.
        static const ClassInfo info =
            Members<T>("clsElabPianifica", "ORVSystem.clsElabPianifica", guid("{3B6E8F21-4C07-4A9D-B3E5-1F2A6C7D8E91}"),
                       guid("{3B6E8F21-4C07-4A9D-B3E5-1F2A6C7D8E92}"))
                .get("DataOra", {}, VarType::Date, [](T& o, CallArgs&) { return Variant(o.quando); })
                .let("DataOra", {param("v", VarType::Date)}, [](T& o, CallArgs& a) {
                    o.quando = vb::CDate(a[0]);
                    return Variant();
                })
                .get("XmlPianifica", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.xml()); })
                .method("ImpostaDaXml", {param("a_strXml", VarType::String)}, VarType::Empty, [](T& o, CallArgs& a) {
                    o.load(vb::CStr(a[0]));
                    return Variant();
                })
                .build();
        return info;
    }
    std::string xml() const {
        char serial[32];
        // to_chars writes the shortest digits that read back as the same double, with a point in
        // any locale, so load recovers the exact moment: noon of day 45000 is written as 45000.5.
        // 32 characters are enough for any double in this form.
        auto end = std::to_chars(serial, serial + sizeof serial, quando.serial).ptr;
        auto doc = xml::DomDocument::create();
        xml::Node root = doc->createElement("ElabPianifica");
        root.setAttribute("DataOra", std::string_view(serial, static_cast<size_t>(end - serial)));
        doc->appendChild(root);
        return doc->xml();
    }
    // A text that is not a schedule raises 5 and leaves the schedule as it was.
    void load(const std::string& text) {
        auto doc = xml::DomDocument::create();
        // Text that does not parse gives an empty root, and a missing attribute gives an empty v,
        // so every bad input reaches the single test below.
        const xml::Node root = doc->loadXML(text) ? doc->documentElement() : xml::Node();
        const Variant at = root ? root.getAttribute("DataOra") : Variant();
        double serial = 0;
        const std::string v = at.isString() ? at.asString() : std::string();
        // The number must use up the whole attribute: "45000.5x" stops at the x, end falls short
        // of the text's end, and the value is refused.
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), serial);
        if (!root || root.nodeName() != "ElabPianifica" || v.empty() || ec != std::errc() || end != v.data() + v.size())
            throw vbError(vberr::InvalidCall, "il testo non e' l'XML di una pianificazione", "ORVSystem.clsElabPianifica");
        quando = Date{serial};
    }
    Date quando{};
};

// The editor holds no state; its result is what Modifica leaves in the caller's by-reference
// argument.
class clsEditorPianifica final : public DispatchObject<clsEditorPianifica, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsEditorPianifica;
        static const ClassInfo info =
            Members<T>("clsEditorPianifica", "ORVSystem.clsEditorPianifica", guid("{E487DAAA-E182-46F3-B6A3-21C946301055}"),
                       guid("{E487DAAA-E182-46F3-B6A3-21C946301054}"))
                .method("Modifica", {byRefParam("a_objElabPianifica"), optParam("a_lngOpzioni", VarType::Long)}, VarType::Empty,
                        [](T&, CallArgs& a) {
                            // The field opens on the schedule in use, else empty with the form of a date and time.
                            forms::Question q;
                            q.kind = "schedule";
                            q.title = "Pianificazione";
                            q.label = "Data e ora di esecuzione";
                            q.hint = "aaaa-mm-gg hh:mm";
                            if (a[0].holdsObject()) {
                                const Variant quando = getProperty(a[0].deref(), "DataOra");
                                // Serial 0 is a schedule whose date was never set, and leaves the
                                // field empty. In this format nn is minutes and mm the month, so
                                // 45000.5 opens as 2023-03-15 12:00.
                                if (vb::CDbl(quando) > 0) q.text = vb::Format(quando, "yyyy-mm-dd hh:nn");
                            }
                            const std::string risposta = vb::Trim(textOf(forms::answers().ask(q)));
                            if (risposta.empty()) {
                                // A cancel also drops a schedule that was passed in: the caller's
                                // variable becomes Nothing.
                                a[0].deref().assign(Variant::nothing());
                                return Variant();
                            }
                            // What is wrong with the answer, and the form the field takes.
                            const std::string forma = " nella forma aaaa-mm-gg hh:mm (ad esempio 2099-12-31 23:00).";
                            Date quando{};
                            try {
                                quando = vb::CDate(Variant(risposta));
                            } catch (const ComError&) {
                                // The conversion error is replaced by one that quotes the answer
                                // and shows the form expected.
                                throw ComError(vberr::TypeMismatch,
                                               "\"" + risposta + "\" non e' una data e ora di esecuzione: indicarla" + forma, kSource);
                            }
                            // The moment must be strictly later than now. The test comes before
                            // any assignment, so a refused answer leaves the caller's schedule as
                            // it was.
                            if (quando.serial <= vb::Now().serial)
                                throw ComError(vberr::InvalidCall,
                                               "La data e ora di esecuzione " + risposta +
                                                   " e' gia' passata: indicarne una futura" + forma,
                                               kSource);
                            // An existing schedule is changed in place, so other holders of the
                            // same object see the new date; a new one is created only when there
                            // is none.
                            if (!a[0].holdsObject()) a[0].deref().assign(Variant(CreateObject("ORVSystem.clsElabPianifica")));
                            letProperty(a[0].deref(), "DataOra", Variant(quando));
                            return Variant();
                        })
                .build();
        return info;
    }
};

// The test-case recorder: Dialogo keeps the dialog's arguments and answers
// itself as the dialog; Show asks for the test case's name; the tool name as
// the dialog leaves it is its Strumento.
class clsTestCase final : public DispatchObject<clsTestCase, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsTestCase;
        static const ClassInfo info =
            Members<T>("clsTestCase", "ORVClient.clsTestCase", guid("{9D3A61C2-0E4B-4F87-A5D1-6B2C8E3F7A41}"),
                       guid("{9D3A61C2-0E4B-4F87-A5D1-6B2C8E3F7A42}"))
                .method("Dialogo",
                        {optParam("a_objElabSystem"), byRefParam("a_strStrumento"), optParam("a_strCodAzienda"),
                         optParam("a_strNomeTestCase"), optParam("a_strSubVoce"), optParam("a_lngCodQuery")},
                        VarType::Object,
                        [](T& o, CallArgs& a) {
                            // Show depends on these values, so Dialogo has to be called first; a
                            // further call on the same object replaces them.
                            o.elabSystem = a[0].deref();
                            o.strumento = textOf(a[1]);
                            o.nome = textOf(a[3]);
                            // The object returns itself as the dialog, so Show, NomeTestCase and
                            // Strumento all work on the values kept here.
                            return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(&o))));
                        })
                .method("Show", {optParam("a_intModale", VarType::Integer)}, VarType::Empty,
                        [](T& o, CallArgs&) {
                            o.show();
                            return Variant();
                        })
                .get("NomeTestCase", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.nome); })
                .get("Strumento", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.strumento); })
                .build();
        return info;
    }
    // The dialog is titled after its command and opens on the name in use.
    void show() {
        static constexpr std::pair<std::string_view, const char*> kTitoli[] = {
            {"mnuTCApri", "Apri test case"}, {"mnuTCSalva", "Salva test case"},
            {"mnuTCSalvaConNome", "Salva test case con nome"}, {"mnuTCElimina", "Elimina test case"}};
        forms::Question q;
        q.kind = "testcase";
        q.title = "Test case";
        // A tool name outside the table keeps the general title.
        for (const auto& [tool, titolo] : kTitoli)
            if (strumento == tool) q.title = titolo;
        q.label = "Nome del test case";
        q.text = nome;
        const std::string risposta = vb::Trim(textOf(forms::answers().ask(std::move(q))));
        if (risposta.empty()) {
            // The empty tool name is the sign of a cancel; nome keeps its earlier value, so it
            // cannot tell a cancel from a confirmation.
            strumento.clear();
            return;
        }
        if (strumento == "mnuTCElimina") {
            // The file is located from the name just answered, not from the one the dialog opened
            // on.
            const background::SavedSettingsPlace p = background::locateSavedSettings(elabSystem, Variant::nothing(), "", "", risposta);
            std::error_code ec;
            // With the error_code overload, a file that is absent or cannot be removed raises no
            // exception, and the dialog ends in the same way.
            std::filesystem::remove(p.path(), ec);
            // The name is emptied but strumento stays, so a deletion can be told from a cancel.
            nome.clear();
            return;
        }
        // For the other commands only the name is recorded; no file is opened or saved here.
        nome = risposta;
    }
    // Kept from Dialogo because the deletion needs it to locate the saved settings.
    Variant elabSystem = Variant::nothing();
    std::string strumento;  // the tool the dialog was opened for; "" once cancelled
    std::string nome;
};

}  // namespace

// The classes are local to this source, so a new one must be added here to be offered for
// registration; the editor's CreateObject relies on the schedule's entry.
std::vector<ClassEntry> classEntries() {
    return {classEntry<clsElabPianifica>(), classEntry<clsEditorPianifica>(), classEntry<clsTestCase>()};
}

}  // namespace orv::client::launch
