/*
 * Builds from compact text tables the event list that the macro binding raises from, and the
 * lookup that turns a wrapper's event into a macro event. The control kinds yield DISPIDs 1 to 34
 * as Pre/Post pairs, and the form rows are appended from 35 in table order, so row order is part
 * of the interface. The event list, its member table and the relay map are each built on first use
 * and then kept for the life of the program. The field list pairs each wrapped control of the
 * form's table with its macro name by position, and a compile-time check rejects any mismatch.
 */
#include "forms/vatcodes/macro_events.h"

#include "forms/vatcodes/vat_fields.h"

#include <map>

namespace orv::vatcodes {

using forms::WrapperKind;

namespace {

constexpr WrapperKind kEdit = WrapperKind::Edit, kCheck = WrapperKind::Check, kCombo = WrapperKind::Combo;

// Parameters as text: names separated by commas, "&" before a by-reference one.
std::vector<MacroParam> parse(std::string_view text) {
    // Empty text gives an empty list, which is how kinds and events without parameters are
    // written. Names are copied into strings, so the result does not depend on the text it was
    // read from. Spaces are not trimmed: the tables must hold none around names, or cancelOf would
    // miss the flag.
    std::vector<MacroParam> out;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string_view p = text.substr(0, comma);
        const bool ref = p.starts_with('&');
        // The "&" is stripped from the name and kept only as the flag, so "&KeyCode,&Shift" gives
        // KeyCode and Shift, both by reference.
        out.push_back({std::string(ref ? p.substr(1) : p), ref});
        // The last name has no comma after it; emptying the text there ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return out;
}

// The control kinds in interface order, their Post parameters, and the
// wrappers' numbers of their Pre event (text; check and combo, 0 where those
// wrappers do not raise the kind). The Post event is the next number.
struct ControlKind {
    // Common part of the two event names: build puts "CtlVBA" before it and "Pre" or "Post" after
    // it.
    const char* stem;
    const char* params;
    // The wrappers number their events differently from the macro interface and from each other:
    // DopoModificato Pre is 5 on a text wrapper, 3 on a check or combo, and 8 for the macro.
    DispId editPre, checkComboPre;
    // How many leading arguments are relayed as copies. It must agree with the names in params
    // that lack "&": only AggiornamentoDaDipendenza has such names, hence its 2. The strControllo
    // that build appends is by value too but is not counted here.
    int byValue;
};
// The position of a row fixes its two DISPIDs through preId and postId, so moving or inserting a
// row renumbers the events after it, the form-level ones included when the count changes.
constexpr ControlKind kKinds[] = {
    {"ValidazioneCampo", "&a_blnCampoValido", 1, 1, 0},
    {"AggiornamentoDaDipendenza", "a_strOrigine,a_vntOpzioni", 3, 5, 2},
    {"Decodifica", "&a_blnCampoValido", 11, 0, 0},
    {"DopoModificato", "", 5, 3, 0},
    {"EventoFineGestione", "&a_blnCampoDaModificare", 9, 0, 0},
    {"EventoImpostaFiltroGestione", "&a_colNomiProprieta,&a_colValori", 7, 0, 0},
    {"EventoLookUpFine", "&objLookUp,&intRisultato,&Cancel", 21, 0, 0},
    {"EventoLookUpImpostaFiltro", "&objLookUp", 13, 0, 0},
    {"EventoLookUpInizializza", "&objLookUp", 15, 0, 0},
    {"EventoLookUpInizio", "&objLookUp", 19, 0, 0},
    {"EventoLookUpTermina", "&objLookUp", 17, 0, 0},
    {"GotFocus", "", 23, 7, 0},
    {"ImpostaChiaviDettaglioDipendente", "", 33, 11, 0},
    {"LostFocus", "", 25, 9, 0},
    {"KeyPress", "&KeyAscii", 27, 0, 0},
    {"KeyDown", "&KeyCode,&Shift", 29, 0, 0},
    {"KeyUp", "&KeyCode,&Shift", 31, 0, 0},
};
// The first kind has its Pre event first; every other kind its Post event.
DispId preId(size_t k) { return k == 0 ? 1 : static_cast<DispId>(2 * k + 2); }
// With preId this covers 1 to 34 without gaps: kind 0 takes 1 and 2, kind 1 has Post 3 and Pre 4,
// and kind 16 has Post 33 and Pre 34. Code must not assume that a macro Post event is its Pre
// event plus one, which holds for the wrappers' numbers but here only for the first kind.
DispId postId(size_t k) { return k == 0 ? 2 : static_cast<DispId>(2 * k + 1); }

// The form-level events from DISPID 35 on. "-" as parameters: those of the
// row before without its cancel flag. `raiser`: the DISPID the type library gives the raiser.
struct FormEvent {
    const char* name;
    // Three forms are told apart in build: a null pointer (VBAAvvia), "-" for the previous row
    // without its flag, and a list for parse. An empty string is an ordinary list with no
    // parameters, as for VBAFormShow.
    const char* params;
    // Set on the Pre rows of tool click, print, delete and save only; a Pre row without it still
    // has a cancel flag that the macro can set.
    bool veto;
    DispId raiser;
};
// Shared by VBAAvviaPost and VBAAvvia, so that the two signatures cannot drift apart. Here the
// Post row comes before its partner, which rules out the "-" shorthand.
constexpr const char* kAvviaPost =
    "&a_objUserCallBack,&a_avntValoriChiave,a_vntBookmark,a_strSubVoce,a_strIndTipoElab,&a_objLibraries,a_strNomeReport,"
    "a_strWhereReportFissa,a_colParametriReport,a_colParametriUs,&a_objObjectParam,&a_objForm";
// DISPIDs are given by position, the first row getting 35 and the last 62. The binding refers to
// the two decimals events as 37 and 38, so a new row can go only at the end without renumbering
// existing events. A "-" row must stay directly below the row it derives from.
constexpr FormEvent kFormEvents[] = {
    {"VBAActGestioneToolClickPre", "a_strNomeTool,&a_blnVBACancel", true, kDispIdUnknown},
    {"VBAActGestioneToolClickPost", "-", false, kDispIdUnknown},
    {"VBACambiaImpostazioniDecimaliPre",
     "i_strCodValuta_Doc,i_intNumDecImpAmm_Doc,i_intNumDecImpCom_Doc,i_intNumDecPrezzo_Doc,&a_blnVBACancel", false, kDispIdUnknown},
    {"VBACambiaImpostazioniDecimaliPost", "-", false, kDispIdUnknown},
    {"VBAFormQueryUnloadPre", "&Cancel,&UnloadMode,&a_blnVBACancel", false, kDispIdUnknown},
    {"VBAFormQueryUnloadPost", "-", false, kDispIdUnknown},
    {"VBAFormShow", "", false, 0x6003044A},
    {"VBARecordAControlliPre", "&a_blnVBACancel", false, kDispIdUnknown},
    {"VBARecordAControlliPost", "-", false, kDispIdUnknown},
    {"VBABindControlsPre", "&a_arstRecordsetArray,&a_blnVBACancel", false, kDispIdUnknown},
    {"VBABindControlsPost", "-", false, kDispIdUnknown},
    {"VBAStampaPre",
     "a_objUserCallBack,a_strSubVoce,a_strIndTipoElab,a_strDesQueryUte,a_lngCodQuery,a_strNomeReport,a_strTipoChiamante,"
     "a_strWhereReportFissa,a_colParametriReport,a_intCopie,a_colParametriUs,&a_objLibraries,&a_blnVBACancel",
     true, kDispIdUnknown},
    {"VBAStampaPost", "-", false, kDispIdUnknown},
    {"VBACancellaPre",
     "&a_objTransazione,&a_arstRecordsetArray,a_blnTransazioneAttiva,&a_avntErrori,&a_avntWarning,&a_objInfoSystem,"
     "a_blnWarningBloccanti,&a_objObjectParam,a_blnWarningRicorsiva,&a_blnVBACancel",
     true, 0x60030451},
    {"VBACancellaPost", "-", false, 0x60030452},
    {"VBASalvaPre",
     "&a_objTransazione,&a_arstRecordsetArray,&a_blnTransazioneAttiva,&a_enSaveAction,&a_avntErrori,&a_avntWarning,"
     "&a_clsDatiValuta,&a_objInfoSystem,a_blnWarningBloccanti,&a_objObjectParam,a_blnWarningRicorsiva,&a_vntRecordsetArray,"
     "&a_blnVBACancel",
     true, 0x60030453},
    {"VBASalvaPost", "-", false, 0x60030454},
    {"VBANuovoPre",
     "&a_objTransazione,&a_objInfoSystem,&a_vntErrori,&a_vntWarning,a_blnWarningBloccanti,&a_objObjectParam,"
     "a_blnWarningRicorsiva,&a_vntRecordsetArray,&a_blnVBACancel",
     false, 0x60030455},
    {"VBANuovoPost", "-", false, 0x60030456},
    {"VBASincronizzaPre",
     "&a_objTransazione,a_avntValoriChiavi,&a_objInfoSystem,&a_vntErrori,&a_vntWarning,a_blnWarningBloccanti,"
     "&a_objObjectParam,a_blnWarningRicorsiva,&a_vntRecordsetArray,&a_blnVBACancel",
     false, 0x60030457},
    {"VBASincronizzaPost", "-", false, 0x60030458},
    {"VBAAvviaPost", kAvviaPost, false, 0x60030459},
    {"VBAAvvia", nullptr, false, 0x6003045A},  // VBAAvviaPost's parameters and the cancel flag
    {"VBAAvviagestioneRichiamata",
     "&a_objUserCallBack,a_strDesQueryUte,&a_objRsQueryLookup,a_clsEdit,a_strIndTipoElab,&a_avntValoriChiave,"
     "&a_objLibraries,a_strNomeReport,a_strWhereReportFissa,a_colParametriReport,a_colParametriUs,&a_objObjectParam,"
     "&a_objForm,&a_blnCancel",
     false, kDispIdUnknown},
    {"VBAAvviaGestioneRichiamataDaGriglia",
     "&a_objUserCallBack,a_strDesQueryUte,&a_objRsQueryLookup,&a_clsGrid,&a_avntValoriChiave,a_strFormDaCreare,"
     "&a_objLibraries,&a_objObjectParam,&a_objForm,&a_blnCancel",
     false, kDispIdUnknown},
    {"VBAAvviaGestioneRichiamataDaToolbar",
     "&a_objUserCallBack,a_strDesQueryUte,&a_objRsSYSubVoce,a_objBandTool,&a_avntValoriChiave,&a_ColGestCollAttive,"
     "&a_objLibraries,a_strNomeReport,a_strWhereReportFissa,a_colParametriReport,a_colParametriUs,&a_objObjectParam,"
     "&a_objForm,&a_blnCancel",
     false, kDispIdUnknown},
    {"VBAAvviaNuovo",
     "&a_objUserCallBack,a_strSubVoce,a_strIndTipoElab,&a_objLibraries,a_strNomeReport,a_strWhereReportFissa,"
     "a_colParametriReport,a_colParametriUs,&a_objObjectParam,&a_objForm,&a_blnCancel",
     false, kDispIdUnknown},
    {"VBAAvviaZoom",
     "&a_objUserCallBack,&a_avntValoriChiave,a_vntBookmark,&a_avntRecordset,a_strSubVoce,a_strCvGriglia,a_strIndTipoElab,"
     "&a_objLibraries,a_strNomeReport,a_strWhereReportFissa,a_colParametriReport,a_colParametriUs,&a_objObjectParam,"
     "&a_objForm,&a_blnCancel",
     false, kDispIdUnknown},
};

// Matches the two exact flag names only. The plain Cancel of VBAFormQueryUnloadPre and
// EventoLookUpFine is an ordinary argument of the event: for VBAFormQueryUnloadPre the result is
// 2, the position of a_blnVBACancel, not 0.
int cancelOf(const std::vector<MacroParam>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].name == "a_blnVBACancel" || p[i].name == "a_blnCancel") return static_cast<int>(i);
    // Post events and VBAFormShow end here, having no flag.
    return -1;
}

// Produces the list in DISPID order, element i having DISPID i + 1; macroEvent and the numbering
// of the form rows both rely on this.
std::vector<MacroEventInfo> build() {
    // The control events are written by index and not appended, because their Pre and Post swap
    // places after the first kind. The slots must therefore exist beforehand, and the form rows
    // then start right after them.
    std::vector<MacroEventInfo> out(2 * std::size(kKinds));
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        auto post = parse(kKinds[k].params);
        // Each control event ends with the name of the control, since one macro event serves all
        // the fields.
        post.push_back({"strControllo", false});
        auto pre = post;
        // The flag goes just before strControllo, which stays last. KeyDown Pre thus becomes
        // KeyCode, Shift, a_blnVBACancel, strControllo with the flag at position 2, while its Post
        // has the same list without the flag.
        pre.insert(pre.end() - 1, MacroParam{"a_blnVBACancel", true});
        const std::string stem = std::string("CtlVBA") + kKinds[k].stem;
        // DISPIDs start at 1 and elements at 0. For AggiornamentoDaDipendenza (k = 1) the Pre
        // event goes to element 3 as DISPID 4 and the Post event, on the next line, to element 2
        // as DISPID 3.
        out[preId(k) - 1] = {preId(k), stem + "Pre", pre, cancelOf(pre), false, kDispIdUnknown};
        out[postId(k) - 1] = {postId(k), stem + "Post", post, -1, false, kDispIdUnknown};
    }
    // Rows are handled strictly in order, because both the DISPID and the "-" shorthand depend on
    // what has been appended so far.
    for (const FormEvent& f : kFormEvents) {
        // The size is still 34 at the first form row, which gives it DISPID 35.
        MacroEventInfo e{static_cast<DispId>(out.size() + 1), f.name, {}, -1, f.veto, f.raiser};
        if (!f.params) {
            // VBAAvvia: the twelve shared parameters followed by a_blnCancel, so its flag is at
            // position 12.
            e.params = parse(kAvviaPost);
            e.params.push_back({"a_blnCancel", true});
        } else if (std::string_view(f.params) == "-") {
            e.params = out.back().params;
            // The row before must have a cancel flag: with -1 the erase would point before the
            // first parameter. VBAFormQueryUnloadPost, for example, drops position 2 of the row
            // above and keeps Cancel and UnloadMode.
            e.params.erase(e.params.begin() + out.back().cancel);
        } else {
            e.params = parse(f.params);
        }
        // Worked out from the finished list in all three cases, so a "-" row gets -1 once its flag
        // has been removed.
        e.cancel = cancelOf(e.params);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

// The list is never changed after it is built, so references to it and to its elements stay valid
// until the program ends.
const std::vector<MacroEventInfo>& macroEvents() {
    static const std::vector<MacroEventInfo> events = build();
    return events;
}

// Checked access: an id outside 1 to 62 throws std::out_of_range. That includes 0, whose index
// wraps round to a huge unsigned value.
const MacroEventInfo& macroEvent(DispId id) { return macroEvents().at(static_cast<size_t>(id - 1)); }

// Derived from the same list as the raised events, so names, DISPIDs and by-reference marks cannot
// disagree between the description and the raising.
const ClassInfo& macroEventInfo() {
    static const ClassInfo info = [] {
        // The member table needs a class to hang its methods on; this empty one serves, as the
        // events are only described here and implemented by whoever receives them.
        struct None {};
        Members<None> m("__clsVBIva", "", Guid{}, guid("{319EC15D-1ADB-472A-BD57-88A556557182}"));
        for (const MacroEventInfo& e : macroEvents()) {
            std::vector<ParamInfo> p;
            for (const MacroParam& q : e.params) p.push_back(q.byRef ? byRefParam(q.name) : param(q.name));
            // The handler is a placeholder that returns an empty value. The DISPID is passed
            // explicitly from the event.
            m.method(e.name, std::move(p), VarType::Empty, [](None&, CallArgs&) { return Variant(); }, e.id);
        }
        return m.build();
    }();
    return info;
}

// The kind is part of the key because the same number means different events: 5 is DopoModificato
// Pre on a text wrapper (macro event 8) but AggiornamentoDaDipendenza Pre on a check or combo
// (macro event 4). The pointer returned refers to an entry of the static map: it stays valid and
// must not be freed.
const Relay* relayOf(WrapperKind kind, DispId wrapperEvent) {
    // (kind, wrapper event) -> relay, built once from the kinds.
    static const std::map<std::pair<WrapperKind, DispId>, Relay> relays = [] {
        std::map<std::pair<WrapperKind, DispId>, Relay> r;
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            const ControlKind& c = kKinds[k];
            // Assignment overwrites silently, so two kinds given the same wrapper number would
            // leave only the later one relayed. The text numbers in kKinds are the odd ones from 1
            // to 33, each used once.
            r[{kEdit, c.editPre}] = {preId(k), c.byValue};
            r[{kEdit, c.editPre + 1}] = {postId(k), c.byValue};
            // Without this skip a kind the wrappers do not raise would claim numbers 0 and 1, and
            // 1 is their ValidazioneCampo Pre event.
            if (!c.checkComboPre) continue;
            for (WrapperKind w : {kCheck, kCombo}) {
                r[{w, c.checkComboPre}] = {preId(k), c.byValue};
                r[{w, c.checkComboPre + 1}] = {postId(k), c.byValue};
            }
        }
        return r;
    }();
    auto it = relays.find({kind, wrapperEvent});
    return it == relays.end() ? nullptr : &it->second;
}

namespace {

// The macro names of the form's fields, in the order of its field catalogue:
// fixed text, checked against the controls' names when this is compiled.
constexpr std::array<std::string_view, kMacroFieldCount> kMacroNames{{
    "txtcodiva", "txtdesiva", "txtdesivareg", "txtdesivaagg", "txtprciva", "txtprcindetraibile", "txtprcscorpautom",
    "txtcodivadetr", "txtdesivadetr", "txtcodivavent", "txtdesivavent", "txtdatobsoleto", "chkflgaggrelease",
    "cboind74ter", "cboindallegato", "cboinddichper", "cboindtipoiva", "chkflgstpdichint", "chkflgvolaffari",
    "chkflgplafond", "chkflgivaesente", "chkflgsoggrit", "cboindtipoblklst", "cboindtipo3000", "chkflgbenistrum",
    "cboindopeintra", "chkflgagricola", "cboindagricolaven", "txtprcagricolacomp", "cboindagricolaacq",
    "txtprcforfagrcon", "cboindagvia", "cboindregnoragv", "cboindregspecagv", "txtindlibero1", "txtindlibero2",
    "txtcodtipomercersm", "chkflgrimborsrsm", "cboindoperazionersm", "txtvalimpfissarsm", "txtdestipomerce",
    "txtcodivaimpmarg", "txtdesivaimpmarg", "txtcodivarevcha", "txtdesivarevcha", "txtdesannotfatt"
}};

// Case-sensitive comparison that drops underscores from the control name only: "txtcod_iva"
// matches "txtcodiva", and a macro name containing an underscore never matches.
constexpr bool sameWithoutUnderscores(std::string_view control, std::string_view macro) {
    size_t j = 0;
    for (char c : control) {
        if (c == '_') continue;
        // The length test comes first so that a macro name that is too short gives false and is
        // not read past its end.
        if (j >= macro.size() || macro[j++] != c) return false;
    }
    // Rejects a macro name with characters left over, such as one that merely begins with the
    // control's name.
    return j == macro.size();
}

// Pairs the wrapped rows of the form's table with kMacroNames purely by position. A field added,
// removed or moved there needs the same change in the names and, if the number changes, in
// kMacroFieldCount.
constexpr std::array<MacroField, kMacroFieldCount> fields() {
    std::array<MacroField, kMacroFieldCount> out{};
    // Counts accepted rows only, so skipped labels and frames do not shift the names:
    // txtdes_iva_detr, which follows a label, still gets the ninth name.
    size_t i = 0;
    for (const Field& f : kVatFields) {
        // Labels need their own test besides hasWrapper, since they have wrappers as well but no
        // macro variable.
        if (f.kind == Kind::Label || !f.hasWrapper()) continue;
        // The qualified fields:: is the namespace, not this function: the name before :: is looked
        // up among namespaces and types only. With more accepted rows than array elements this
        // write would be out of range, which stops the compile-time evaluation with an error.
        out[i] = {f.control, kMacroNames[i], fields::wrapperKind(f.kind)};
        ++i;
    }
    return out;
}

// An empty control name means that the table gave fewer rows than kMacroFieldCount, leaving
// elements at the end unfilled. A missing macro name is caught too, as it is empty and cannot
// match a control.
constexpr bool consistent(const std::array<MacroField, kMacroFieldCount>& a) {
    for (const MacroField& f : a)
        if (f.control.empty() || !sameWithoutUnderscores(f.control, f.macroName)) return false;
    return true;
}

}  // namespace

// The initializer is a constant expression, so the array is filled before any dynamic
// initialization runs and start-up code in other units can read it.
const std::array<MacroField, kMacroFieldCount> kMacroFields = fields();
// Calls fields() again because kMacroFields is const but not constexpr, and so cannot be read in a
// constant expression. An error here usually means that the order of the names no longer follows
// the form's table.
static_assert(consistent(fields()), "one macro name per field: its control's name without underscores");

}  // namespace orv::vatcodes
