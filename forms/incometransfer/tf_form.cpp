#include "forms/incometransfer/tf_form.h"

#include "forms/incometransfer/tf_ini.h"
#include "forms/incometransfer/tf_rules.h"
#include "forms/maintenance/late_binding.h"
#include "forms/printjob/wrapper_ops.h"
#include "platform/ado/recordset.h"
#include "platform/ado/scoped_filter.h"
#include "platform/com/class_registry.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "suite/grids/grids.h"
#include "suite/params/parameter_bag.h"

namespace orv::incometransfer {

using namespace orv::vb;
using forms::FieldWrapper;
using forms::WrapperEvent;
using maintenance::byRef;
using maintenance::callWith;
using maintenance::optional;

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
    static const ClassInfo info = [] {
        const ClassInfo base = buildInfo(kClsUrTfRedditi);
        std::vector<MemberInfo> rows = base.members();
        Members<printjob::PrintJobEntry> m("clsUrTfRedditi", "", Guid{}, Guid{});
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

// The controls of the window as designed: where each stands ("P0" and "P4" the frames of pages 0 and 4).
enum class Tipo { Etichetta, Testo, Casella, Combo, Riquadro, Pulsante, Griglia };
struct Disegno {
    std::string_view nome;
    Tipo tipo;
    std::string_view didascalia, contenitore;
    forms::Geometry posizione;
};
constexpr Disegno kDisegno[] = {
    {"lbldes_unita_p", Tipo::Etichetta, "Unita' di installazione procedura redditi", "P0", {0, 60, 2775, 195}},
    {"txtdes_unita_p", Tipo::Testo, "", "P0", {3000, 0, 270, 285}},
    {"chkflg_tf_tesmo", Tipo::Casella, "Trasferimento vs Tesmo (non visibile)", "P0", {7620, 120, 3255, 195}},
    {"lbldes_unita_a", Tipo::Etichetta, "Unita' di installazione archivi redditi", "P0", {0, 480, 2595, 195}},
    {"txtdes_unita_a", Tipo::Testo, "", "P0", {3000, 420, 270, 285}},
    {"lbldes_pathtemp", Tipo::Etichetta, "Percorso archivi temporanei", "P0", {0, 900, 2715, 195}},
    {"txtdes_pathtemp", Tipo::Testo, "", "P0", {3000, 840, 5970, 285}},
    {"lblperiodo_anno", Tipo::Etichetta, "Periodo di imposta", "P0", {0, 1320, 2715, 195}},
    {"txtperiodo_anno", Tipo::Testo, "", "P0", {3000, 1260, 525, 285}},
    {"chkflg_stlista", Tipo::Casella, "Stampa lista", "P0", {3840, 1320, 1245, 255}},
    {"Frame2", Tipo::Riquadro, "", "P0", {60, 6840, 11295, 675}},
    {"chkflg_calc_imp", Tipo::Casella, "Calcolo imposte (solo aziende ord.)", "Frame2", {120, 240, 3645, 255}},
    {"chkflg_sim_imp", Tipo::Casella, "Sim. calc.fisc. corr./diff./ant.", "Frame2", {5580, 240, 3645, 255}},
    {"chkflg_redditi_sole", Tipo::Casella, "Trasf. verso 24 ORE Software", "frmSole", {180, 240, 2445, 255}},
    {"chkflg_export_sole_da_z", Tipo::Casella, "Trasf. da Z/", "frmSole", {2820, 240, 1365, 255}},
    {"chkflg_valida_xml", Tipo::Casella, "Valida file XML", "frmSole", {4440, 240, 1365, 255}},
    {"lbliva", Tipo::Etichetta, "Moduli da elaborare", "Frame1", {60, 0, 1635, 195}},
    {"chkflg_iva", Tipo::Casella, "Dich. iva annuale", "Frame1", {120, 240, 1755, 255}},
    {"chkflg_cent", Tipo::Casella, "Trasf. al cent. VH/prosp. B/acq./cess.", "Frame1", {2400, 240, 3195, 255}},
    {"lblind_mod_presiva", Tipo::Etichetta, "Modalità di presentaz.(solo dich. iva)", "Frame1", {5700, 300, 2925, 255}},
    {"cboind_mod_presiva", Tipo::Combo, "", "Frame1", {8340, 240, 2865, 315}},
    {"chkflg_sim_iva", Tipo::Casella, "Simulazione dichiarazione Iva", "Frame1", {2400, 540, 2595, 255}},
    {"chkflg_ritenute", Tipo::Casella, "Ritenute mod. 770", "Frame1", {120, 960, 1935, 255}},
    {"lblind_tipomod770", Tipo::Etichetta, "Tipo mod. 770", "Frame1", {2400, 1020, 1335, 255}},
    {"cboind_tipomod770", Tipo::Combo, "", "Frame1", {3780, 960, 2235, 315}},
    {"lblind_recup", Tipo::Etichetta, "Modalità recupero", "Frame1", {7320, 1020, 1335, 255}},
    {"cboind_recup", Tipo::Combo, "", "Frame1", {9240, 960, 1965, 315}},
    {"Label1", Tipo::Etichetta, "Canc. dati già trasferiti da contab.  ai quadri", "Frame1", {2400, 1380, 3195, 255}},
    {"cboIndDatiTrasfContab", Tipo::Combo, "", "Frame1", {5700, 1320, 4395, 315}},
    {"Label2", Tipo::Etichetta, "Canc. dati già trasferiti da paghe  ai quadri", "Frame1", {2400, 1740, 3075, 255}},
    {"cboIndDatiTrasfPaghe", Tipo::Combo, "", "Frame1", {5700, 1680, 4395, 315}},
    {"chkflg_cu", Tipo::Casella, "Certificazione Unica (CU)", "Frame1", {120, 1980, 2145, 255}},
    {"chkflg_cu_inps", Tipo::Casella, "Prestatori occasionali soggetti alla contribuzione INPS Gestione Separata", "Frame1", {2400, 1980, 7305, 255}},
    {"chkflg_unicosc", Tipo::Casella, "Contab. Unico SC", "Frame1", {120, 2340, 1845, 255}},
    {"chkflg_irapsc", Tipo::Casella, "", "Frame1", {2400, 2340, 255, 255}},
    {"lblcod_rigo_iq_unisc", Tipo::Etichetta, "Irap Unico SC", "Frame1", {2730, 2370, 2715, 195}},
    {"chkflg_sim_unisc", Tipo::Casella, "Simulazione Unico SC", "Frame1", {4980, 2400, 2595, 255}},
    {"chkflg_unicoenc", Tipo::Casella, "Contab. Unico ENC", "Frame1", {120, 2700, 1815, 255}},
    {"chkflg_irapenc", Tipo::Casella, "", "Frame1", {2400, 2700, 285, 255}},
    {"lblcod_rigo_iq_unienc", Tipo::Etichetta, "Irap Unico ENC", "Frame1", {2730, 2700, 2655, 195}},
    {"chkflg_sim_unienc", Tipo::Casella, "Simulazione Unico ENC", "Frame1", {4980, 2760, 2595, 255}},
    {"chkflg_unicosp", Tipo::Casella, "Contab. Unico SP", "Frame1", {120, 3060, 1995, 255}},
    {"chkflg_irapsp", Tipo::Casella, "Irap Unico SP", "Frame1", {2400, 3060, 225, 255}},
    {"lblcod_rigo_iq_unisp", Tipo::Etichetta, "Irap Unico SP", "Frame1", {2730, 3090, 1755, 255}},
    {"chkflg_sim_unisp", Tipo::Casella, "Simulazione Unico SP", "Frame1", {4980, 3120, 2235, 195}},
    {"chkflg_unicopf", Tipo::Casella, "Contab. Unico PF", "Frame1", {120, 3420, 1965, 255}},
    {"chkflg_irappf", Tipo::Casella, "Irap Unico PF", "Frame1", {2400, 3420, 225, 255}},
    {"lblcod_rigo_iq_unipf", Tipo::Etichetta, "Irap Unico PF", "Frame1", {2700, 3450, 1635, 195}},
    {"chkflg_sim_unipf", Tipo::Casella, "Simulazione Unico PF", "Frame1", {4980, 3420, 2595, 255}},
    {"chkflg_studsett", Tipo::Casella, "Studi di settore", "Frame1", {120, 3780, 1695, 255}},
    {"chkflg_param", Tipo::Casella, "Parametri", "Frame1", {2460, 3780, 1515, 255}},
    {"chkflg_sim_stsett", Tipo::Casella, "Simulazione Studi di Settore/Parametri", "Frame1", {4980, 3780, 3135, 255}},
    {"chkflg_elabinfr", Tipo::Casella, "Elaborazione infrannuale", "Frame1", {1980, 4170, 2325, 255}},
    {"lblelab_anno", Tipo::Etichetta, "Anno elaborazione", "Frame1", {4500, 4170, 1395, 195}},
    {"txtelab_anno", Tipo::Testo, "", "Frame1", {6060, 4110, 525, 285}},
    {"lblcolleg_anno", Tipo::Etichetta, "Anno collegamenti", "Frame1", {6720, 4170, 1395, 195}},
    {"txtcolleg_anno", Tipo::Testo, "", "Frame1", {8280, 4110, 525, 285}},
    {"lblraggr_infr", Tipo::Etichetta, "Raggr. infr.:", "Frame1", {9270, 4140, 945, 195}},
    {"txtraggr_infr", Tipo::Testo, "", "Frame1", {10140, 4080, 525, 285}},
    {"lblcod_attivita", Tipo::Etichetta, "Attività contab.", "Frame1", {600, 4560, 1395, 195}},
    {"txtcod_attivita", Tipo::Testo, "", "Frame1", {2100, 4500, 525, 285}},
    {"txtdes_attivita", Tipo::Testo, "", "Frame1", {2760, 4500, 3030, 285}},
    {"lblcod_area", Tipo::Etichetta, "Area", "Frame1", {6120, 4560, 675, 195}},
    {"txtcod_area", Tipo::Testo, "", "Frame1", {7020, 4500, 525, 285}},
    {"txtdes_area", Tipo::Testo, "", "Frame1", {7680, 4500, 3030, 285}},
    {"lblcod_azienda_da", Tipo::Etichetta, "Da Codice Soggetto", "P4", {60, 135, 1485, 195}},
    {"txtcod_azienda_da", Tipo::Testo, "", "P4", {1680, 90, 1170, 285}},
    {"txtdes_azienda_da", Tipo::Testo, "", "P4", {3000, 90, 8325, 285}},
    {"lblcod_azienda_a", Tipo::Etichetta, "A Codice Soggetto", "P4", {60, 525, 1425, 195}},
    {"txtcod_azienda_a", Tipo::Testo, "", "P4", {1680, 480, 1170, 285}},
    {"txtdes_azienda_a", Tipo::Testo, "", "P4", {3000, 480, 8325, 285}},
    {"cmdRicercaAziende", Tipo::Pulsante, "&Ricerca Aziende", "P4", {9720, 870, 1635, 315}},
    {"cvdetMultiAzi", Tipo::Griglia, "", "P4", {120, 1290, 11235, 4635}},
    {"cmdSelect", Tipo::Pulsante, "&Seleziona tutto", "P4", {180, 6210, 1755, 315}},
    {"cmdDeselect", Tipo::Pulsante, "&Deseleziona tutto", "P4", {2400, 6210, 1755, 315}},
};

// The settings of a field wrapper, in the order the form hands them out.
struct Impostazione {
    std::string_view controllo;
    int16_t pagina;
    int32_t lunghezza;      // text boxes
    bool anno;              // a year: a number of four digits
    std::string_view zeri;  // the domain of the zero fill of a code field
    std::string_view tabella, colonna;  // the lookup's table and column
    bool correlata;         // the code opens its related program
    bool abilitato;
    std::string_view breve, suggerimento;
};
constexpr Impostazione kImpostazioni[] = {
    {"txtcod_azienda_da", 4, 6, false, "d_cod_anagra", "CA_ANAGRAFICHE", "cod_anagra", false, true, "Codice soggetto iniziale", "Indicare il codice soggetto iniziale"},
    {"txtdes_unita_p", 0, 255, false, "", "", "", false, true, "Unità procedure redditi", "Indicare l'unità sulla quale sono installate le procedure redditi"},
    {"txtcod_azienda_a", 4, 6, false, "d_cod_anagra", "CA_ANAGRAFICHE", "cod_anagra", false, true, "Codice soggetto finale", "Indicare il codice soggetto finale"},
    {"txtdes_unita_a", 0, 255, false, "", "", "", false, true, "Unità archivi redditi", "Indicare l'unità sulla quale sono installati gli archivi redditi"},
    {"txtdes_azienda_a", 4, 255, false, "", "", "", false, false, "Descrizione 255", ""},
    {"txtdes_pathtemp", 0, 255, false, "", "", "", false, true, "Percorso archivi temporanei", "Indicare il percorso per gli archivi temporanei"},
    {"txtdes_azienda_da", 4, 255, false, "", "", "", false, false, "Descrizione 255", ""},
    {"cboind_mod_presiva", 0, 0, false, "", "", "", false, true, "Presentazione dich. Iva", "Indicare la modalità di presentazione dich. Iva"},
    {"txtperiodo_anno", 0, 4, true, "", "", "", false, true, "Periodo di imposta da trasferire", "Indicare il periodo di imposta oggetto di trasferimento"},
    {"chkflg_stlista", 0, 0, false, "", "", "", false, true, "Stampa lista soggetti elaborati", "Barrare per stampare la lista dei soggetti elaborati"},
    {"chkflg_iva", 0, 0, false, "", "", "", false, true, "Trasferimento Dich. Iva annuale", "Barrare per trasferire verso la Dich. Iva annuale"},
    {"chkflg_cent", 0, 0, false, "", "", "", false, true, "Traf. importi in centesimi di Euro", "Barrare per trasferire gli importi al centesimo di Euro nei quadri indicati"},
    {"chkflg_ritenute", 0, 0, false, "", "", "", false, true, "Trasferimento Modello 770", "Barrare per trasferire verso il Modello 770"},
    {"cboIndDatiTrasfContab", 0, 0, false, "", "", "", false, true, "Dati trasf. contab.", "Indicare se mantenere o cancellare i dati già trasf. da contabilità"},
    {"cboIndDatiTrasfPaghe", 0, 0, false, "", "", "", false, true, "Dati trasf. paghe", "Indicare se mantenere o cancellare i dati già trasf. da paghe"},
    {"chkflg_tf_tesmo", 0, 0, false, "", "", "", false, false, "Trasferimento verso Tesmo", "Trasferimento verso Tesmo"},
    {"cboind_tipomod770", 0, 0, false, "", "", "", false, true, "Tipo Modello 770", "Indicare il tipo di Modello 770 oggetto di trasferimento"},
    {"cboind_recup", 0, 0, false, "", "", "", false, true, "Modalità recupero Mod. 770 Sempl", "Indicare la modalità di recupero delle ritenute nel Modello 770 Semplificato"},
    {"chkflg_unicosc", 0, 0, false, "", "", "", false, true, "Trasferimento Unico SC", "Barrare per trasferire i dati contabili verso il Modello Unico SC"},
    {"chkflg_irapsc", 0, 0, false, "", "", "", false, true, "Trasferimento Irap Unico SC", "Barrare per trasferire i dati contabili verso il quadro Irap Unico SC"},
    {"chkflg_unicoenc", 0, 0, false, "", "", "", false, true, "Trasferimento Unico ENC", "Barrare per trasferire i dati contabili verso il Modello Unico ENC"},
    {"chkflg_irapenc", 0, 0, false, "", "", "", false, true, "Trasferimento Irap Unico ENC", "Barrare per trasferire i dati contabili verso il quadro Irap Unico ENC"},
    {"chkflg_unicosp", 0, 0, false, "", "", "", false, true, "Trasferimento Unico SP", "Barrare per trasferire i dati contabili verso il Modello Unico SP"},
    {"chkflg_irapsp", 0, 0, false, "", "", "", false, true, "Trasferimento Irap Unico SP", "Barrare per trasferire i dati contabili verso il quadro Irap Unico SP"},
    {"chkflg_unicopf", 0, 0, false, "", "", "", false, true, "Trasferimento Unico PF", "Barrare per trasferire i dati contabili verso il Modello Unico PF"},
    {"chkflg_irappf", 0, 0, false, "", "", "", false, true, "Trasferimento Irap Unico PF", "Barrare per trasferire i dati contabili verso il quadro Irap PF"},
    {"chkflg_studsett", 0, 0, false, "", "", "", false, true, "Trasferimento Studi di Settore", "Barrare per trasferire i dati contabili verso gli Studi di Settore"},
    {"chkflg_param", 0, 0, false, "", "", "", false, true, "Trasferimento Parametri", "Barrare per trasferire i dati contabili verso il prospetto Parametri"},
    {"chkflg_elabinfr", 0, 0, false, "", "", "", false, true, "Elab. infrannuale Studi di Settore/Parametri", "Barrare per l'elaborazione infrannuale degli Studi di Settore/Parametri"},
    {"txtelab_anno", 0, 4, true, "", "", "", false, true, "Anno per elaborazione infrannuale", "Indicare l'anno in caso di elaborazione infrannuale"},
    {"txtcolleg_anno", 0, 4, true, "", "", "", false, true, "Anno di riferimento dei collegamenti", "Indicare l'anno di riferimento dei collegamenti"},
    {"txtraggr_infr", 0, 3, false, "d_cod_3_zeri", "", "", false, true, "Raggruppamento infrannuale", "Indicare il raggruppamento in caso di elab. infrannuale"},
    {"chkflg_calc_imp", 0, 0, false, "", "", "", false, true, "Calcolo Imposte", "Barrare per trasferire i dati verso la procedura Calcolo Imposte"},
    {"chkflg_sim_imp", 0, 0, false, "", "", "", false, true, "Calcolo Imposte", "Barrare per trasferire i dati verso la procedura Calcolo Imposte"},
    {"chkflg_sim_iva", 0, 0, false, "", "", "", false, true, "Dich. Iva ", "Barrare se simulazione"},
    {"chkflg_sim_unienc", 0, 0, false, "", "", "", false, true, "Unico ENC", "Barrare se simulazione"},
    {"chkflg_sim_unipf", 0, 0, false, "", "", "", false, true, "Unico PF", "Barrare se simulazione"},
    {"chkflg_sim_unisc", 0, 0, false, "", "", "", false, true, "Unico SC", "Barrare se simulazione"},
    {"chkflg_sim_unisp", 0, 0, false, "", "", "", false, true, "Unico SP", "Barrare se simulazione"},
    {"chkflg_sim_stsett", 0, 0, false, "", "", "", false, true, "Studi di Settore/Parametri", "Barrare se simulazione"},
    {"txtcod_area", 0, 3, false, "d_cod_area", "CO_AREE_EXTRA_CONT", "cod_area", true, true, "Codice Area contabile", "Indicare il codice Area contab. per il trasferimento da visualizzazione bilancio"},
    {"txtcod_attivita", 0, 2, false, "d_cod_attivita", "CO_ATTIVITA", "cod_attivita", true, true, "Codice Attività contabile", "Indicare il codice Attività contab. per il trasferimento da visualizzazione bilancio"},
    {"txtdes_attivita", 0, 60, false, "", "", "", false, false, "Descrizione attività", "Descrizione dell'attività"},
    {"txtdes_area", 0, 30, false, "", "", "", false, false, "Descr. Area contabile", "Descrizione Area contabile/extra-contabile"},
    {"chkflg_redditi_sole", 0, 0, false, "", "", "", false, false, "Trasferimento verso Redditi 24 ORE Software", "Trasferimento verso Redditi 24 ORE Software"},
    {"chkflg_valida_xml", 0, 0, false, "", "", "", false, false, "Barrare per validare il file XM", "Barrare per validare il file XM"},
    {"chkflg_export_sole_da_z", 0, 0, false, "", "", "", false, false, "Flag", ""},
    {"chkflg_cu", 0, 0, false, "", "", "", false, true, "Barrare per trasferire verso la Certificazion", "Barrare per trasferire verso la Certificazione Unica"},
    {"chkflg_cu_inps", 0, 0, false, "", "", "", false, true, "Barrare se INPS gestione separata", "Barrare se si gestiscono solo i contributi INPS gestione separata"},
};

// The labels whose captions the rules change, and the frame they show and hide.
constexpr std::string_view kEtichette[] = {"lblcod_rigo_iq_unisc", "lblcod_rigo_iq_unienc", "lblcod_rigo_iq_unisp",
                                           "lblcod_rigo_iq_unipf", "frmSole"};

// The key under which the rules see a control: its registered key, a description box's
// name without its prefix, a label's own name.
std::string chiaveDi(const Wrapper& w) {
    if (!w.chiave.empty()) return std::string(w.chiave);
    if (w.classe == Classe::Label) return std::string(w.controllo);
    return std::string(w.controllo.substr(3));
}


// A column of the current row of a decode's recordset.
Variant campoDi(const Variant& rs, const char* colonna) {
    return rs.deref().asObject<ado::Recordset>()->Fields(Variant(colonna)).Value();
}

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
    incometransfer::Stato s = leggi();
    auto esito = rule(s);
    scrivi(s);
    return esito;
}


Ref<FieldWrapper> frmUrTfRedditi::cv(std::string_view control) const {
    for (const auto& w : tutti_)
        if (w && w->Name() == control) return w;
    throw vbError(vberr::InvalidCall, "no wrapper of " + std::string(control));
}

Variant& frmUrTfRedditi::bag() {
    if (!controlli_.holdsObject()) controlli_ = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    return controlli_;
}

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
        const char* chiave = TipoChiamante == "Z" ? "TipoChiamante" : "FILE_INI";
        if (loro.holdsObject() && CBool(callWith(loro, "Esiste", {Variant(chiave)})))
            callWith(i_objObjectParam, "AcquisisciParametri", {loro});
    }
    auto& tab = control<TabControl>("tabStampaElab");
    std::map<std::string_view, Control*> contenitori;
    contenitori["P0"] = &addIn<Frame>(&tab, 0, "FrametabStampaElab_0", "");
    contenitori["Frame1"] = &addIn<Frame>(&tab, 0, "Frame1", "");
    contenitori["frmSole"] = &addIn<Frame>(&tab, 0, "frmSole", "24 ORE Software");
    contenitori["P4"] = &addIn<Frame>(&tab, 4, "FrametabStampaElab_4", "");
    for (const char* senzaBordo : {"P0", "P4"}) static_cast<Frame*>(contenitori[senzaBordo])->setBorder(false);
    contenitori["P0"]->setGeometry({120, 540, 11535, 7500});
    contenitori["Frame1"]->setGeometry({180, 2310, 11355, 5085});
    contenitori["frmSole"]->setGeometry({5520, 1680, 6015, 615});
    contenitori["P4"]->setGeometry({120, 420, 11415, 6765});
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
    griglia.sezionetab = 3;
    griglia.tabproprietario = "tabStampaElab";
    for (const Disegno& d : kDisegno) {
        Control* in = contenitori.at(d.contenitore);
        const std::string nome(d.nome), didascalia(d.didascalia);
        Control* c = nullptr;
        switch (d.tipo) {
            case Tipo::Etichetta: c = &addIn<Label>(in, -1, nome, didascalia); break;
            case Tipo::Testo: c = &addIn<TextBox>(in, -1, nome); break;
            case Tipo::Casella: c = &addIn<CheckBox>(in, -1, nome, didascalia); break;
            case Tipo::Combo: c = &addIn<ComboBox>(in, -1, nome); break;
            case Tipo::Riquadro: c = &addIn<Frame>(in, -1, nome, didascalia); break;
            case Tipo::Pulsante: c = &addIn<CommandButton>(in, -1, nome, didascalia); break;
            case Tipo::Griglia: c = &addIn<grids::clsGridDettWeb>(in, -1, nome); break;
        }
        c->setGeometry(d.posizione);
        if (d.tipo == Tipo::Riquadro) contenitori[d.nome] = c;
    }
    // The template's company list, with the VAT groups of this form.
    collegaListaAziende();
    i_listaAziende.gruppiIva = true;
    i_listaAziende.soloIvaSelezionata = [this] { return SoloIvaSelezionata(leggi()); };
    i_listaAziende.ivaSpuntata = [this] { return cv("chkflg_iva")->Value() == 1; };
    CreaClassiVisuali();
    ImpostaClassiVisuali();
}

void frmUrTfRedditi::CreaClassiVisuali() {
    using namespace orv::forms;
    i_arrClassiVisuali = {};
    i_arrNomiClassiVisuali = {};
    tutti_.clear();
    for (const Wrapper& w : kWrappers) {
        Ref<FieldWrapper> fw;
        switch (w.classe) {
            case Classe::Edit: fw = make<clsEdit>(); break;
            case Classe::Check: fw = make<clsCheck>(); break;
            case Classe::Combo: fw = make<clsCombo>(); break;
            case Classe::Label: fw = make<clsLabel>(); break;
        }
        fw->bind(control(w.controllo));
        tutti_.push_back(fw);
        connect(w, fw);
        if (w.chiave.empty()) continue;
        const auto i = static_cast<size_t>(i_intNumClassiVisuali);
        i_arrClassiVisuali.at(i) = fw;
        i_arrNomiClassiVisuali.at(i) = std::string(w.chiave);
        ++i_intNumClassiVisuali;
    }
}

// The events the form handles: each runs its rule over the controls' values.
void frmUrTfRedditi::connect(const Wrapper& w, const Ref<FieldWrapper>& fw) {
    const std::string chiave = chiaveDi(w);
    auto sink = make<HandlerSink>();
    // An error of a handler is shown by its number and goes no further.
    auto mostrato = [this](auto&& f) {
        try {
            f();
        } catch (const ComError& e) {
            ask(e.number(), forms::mb::OKOnly);
        }
    };
    auto esito = [](Variant& valido, bool ok) {
        if (!ok) valido.deref().assign(Variant(false));
    };
    // A check that fails rejects the field and shows the error by its number; a tax period whose
    // check raises 0x800423C3 is emptied first.
    auto decodifica = [&](std::function<void(Variant&)> f) {
        FieldWrapper* campo = fw.get();
        sink->on(fw->numbers(WrapperEvent::Decodifica).own, "Decodifica", [this, f, chiave, campo](std::span<Variant> a) {
            try {
                f(a[0]);
            } catch (const ComError& e) {
                a[0].deref().assign(Variant(false));
                if (chiave == "periodo_anno" && static_cast<uint32_t>(e.number()) == msgPeriodoNonValido) campo->setValore(Variant(""));
                ask(e.number(), forms::mb::OKOnly);
            }
        });
    };
    auto dopo = [&](std::function<void()> f) {
        sink->on(fw->numbers(WrapperEvent::DopoModificato).own, "DopoModificato", [f](std::span<Variant>) { f(); });
    };
    if (chiave == "periodo_anno") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaPeriodo(s); })); });
        dopo([this] { regola([](incometransfer::Stato& s) { PeriodoModificato(s); return true; }); });
    } else if (chiave == "elab_anno") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaAnnoElaborazione(s); })); });
    } else if (chiave == "colleg_anno") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaAnnoCollegamenti(s); })); });
    } else if (chiave == "raggr_infr") {
        decodifica([this, esito](Variant& v) { esito(v, regola([](incometransfer::Stato& s) { return ControllaRaggruppamento(s); })); });
    } else if (chiave == "cod_azienda_da" || chiave == "cod_azienda_a") {
        const std::string campo(w.controllo);
        decodifica([this, campo](Variant& v) { DecodificaIntervallo(campo, v); });
    } else if (chiave == "cod_area" || chiave == "cod_attivita") {
        decodifica([this, chiave, esito](Variant& v) {
            esito(v, regola([chiave](incometransfer::Stato& s) { return DecodificaAreaAttivita(s, chiave); }));
        });
    } else if (chiave == "flg_redditi_sole") {
        dopo([this] { AggiornaRedditiSole(); });
    } else if (w.classe == Classe::Check) {
        dopo([this, chiave] { regola([chiave](incometransfer::Stato& s) { DichiarazioneModificata(s, chiave); return true; }); });
    }
    // The subject range has the template's lookups (the user's subjects and those of no user);
    // the other code boxes' lookups return and filter their column; a chosen row is decoded at once.
    const Impostazione* imp = nullptr;
    for (const Impostazione& i : kImpostazioni)
        if (i.controllo == w.controllo) imp = &i;
    if (chiave == "cod_azienda_da" || chiave == "cod_azienda_a") {
        collegaRicercaAzienda(fw);
    } else if (imp && !imp->colonna.empty()) {
        const std::string colonna(imp->colonna);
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
                         if (CInt(a[1]) != 1) return;
                         std::vector<Variant> col{Variant(colonna)};
                         self->setValore(getProperty(a[0], "ValoreColSel", col));
                         self->AzioniSuControlloModificato(false, true);
                         // A window shown without changes now has one, through a field.
                         if (i_Stato->Stato() == forms::stato::Esistente) {
                             Variant fatto(true);
                             i_Stato->OperazioneEseguita(forms::operazione::Griglia, fatto);
                             i_Stato->OperazioneEseguita(forms::operazione::Campo, fatto);
                         }
                         if (self->control().available()) setFocus(self->control());
                     });
                 });
    }
    fw->events().connect(query<IUnknown>(sink));
}

void frmUrTfRedditi::ImpostaClassiVisuali() {
    ImpostaToolbarStampeElab();
    Variant tab = maintenance::asVariant(&control<forms::TabControl>("tabStampaElab"));
    Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
    Variant parametri = Variant(CreateObject("ORVParametriMTS.clsParametriMTS"));
    Variant indicatori = Variant(CreateObject("ORVIndMTS.clsIndMTS"));
    for (const Impostazione& i : kImpostazioni) {
        Ref<FieldWrapper> w = cv(i.controllo);
        Variant o(query<IDispatch>(w));
        letProperty(o, "CampoDatabase", Variant(false));
        setProperty(o, "ControlloTab", tab);
        letProperty(o, "NumeroTab", Variant(i.pagina));
        letProperty(o, "VBAAbilitato", Variant(VBAEnabled));
        if (w->kind() == forms::WrapperKind::Edit) {
            if (i.correlata) {
                letProperty(o, "GestioneCorrelataAbilitata", Variant(true));
                letProperty(o, "ColonnaGestioneCorrelata", Variant(std::string(i.colonna)));
            }
            if (!i.colonna.empty()) {
                const std::string campo(i.controllo.substr(3)), colonna(i.colonna);
                letProperty(o, "LookUpAbilitata", Variant(true));
                letProperty(o, "ColonnaRitornoLookUp", Variant(colonna));
                letProperty(o, "CampoRitornoLookUp", Variant(campo));
                letProperty(o, "ColonnaFiltroLookUp", Variant(colonna));
                letProperty(o, "CampoFiltroLookUp", Variant(campo));
                letProperty(o, "TabellaLookUp", Variant(std::string(i.tabella)));
                setProperty(o, "Librerie", Libraries());
            }
            letProperty(o, "MaxLunghezza", Variant(i.lunghezza));
            letProperty(o, "TipoDato", Variant(int32_t{i.anno ? 2 : 0}));
            if (i.anno) letProperty(o, "NumInteri", Variant(int16_t{4}));
            letProperty(o, "OpzioneA", Variant(static_cast<int16_t>(i.anno ? 1 : 0)));
            letProperty(o, "OpzioneC", Variant(static_cast<int16_t>(!i.zeri.empty() || i.controllo == "txtdes_area" ? 1 : 0)));
            if (!i.zeri.empty())
                letProperty(o, "ZeriRiempimento",
                            Variant(CLng(callWith(parametri, "NumZeriRiempimento", {Variant(std::string(i.zeri)), byRef(tr)}))));
        } else if (w->kind() == forms::WrapperKind::Combo) {
            const std::string chiave(i.controllo.substr(3));
            Variant lista = callWith(indicatori, "Lista_" + chiave, {byRef(tr), byRef(info)});
            std::vector<Voce> voci;
            for (int32_t n = CLng(getProperty(lista, "Count")), k = 1; k <= n; ++k) {
                const Variant voce = callWith(lista, "Item", {Variant(k)});
                const SafeArray& e = voce.asArray();
                voci.push_back({textOf(e.at(e.lbound())), textOf(e.at(e.lbound() + 1)),
                                e.size() > 2 ? textOf(e.at(e.lbound() + 2)) : std::string()});
            }
            servizio_[chiave] = voci;
            voci_[chiave] = voci;
            SafeArray coppie(0, static_cast<int32_t>(voci.size()) - 1);
            for (size_t k = 0; k < voci.size(); ++k)
                coppie.set(static_cast<int32_t>(k),
                           Variant(SafeArray::of({voci[k].codice.empty() ? Variant(Null{}) : Variant(voci[k].codice), Variant(voci[k].testo)})));
            if (!voci.empty()) w->setLista(Variant(std::move(coppie)));
        }
        w->control().setEnabled(i.abilitato);
        letProperty(o, "Etichetta", Variant(std::string(i.breve)));
        letProperty(o, "NomeCampo", Variant(""));
        letProperty(o, "DescrizioneCampo", Variant(std::string(i.breve)));
        letProperty(o, "ToolTip", Variant(std::string(i.suggerimento)));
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
    control("txtraggr_infr").setVisible(true);
    regola([](incometransfer::Stato& s) { CUModificato(s); return true; });
    if (TipoChiamante == "Z") ImpostaTab(false);
}

// ---- The rules over the controls -------------------------------------------------------------------

incometransfer::Stato frmUrTfRedditi::leggi() const {
    incometransfer::Stato s = statoIniziale();
    for (size_t i = 0; i < kWrappers.size(); ++i) {
        const Wrapper& w = kWrappers[i];
        FieldWrapper& fw = *tutti_.at(i);
        const std::string chiave = chiaveDi(w);
        if (w.classe == Classe::Combo) {
            Combo& cb = s.combo[chiave];
            cb.voci = voci_.contains(chiave) ? voci_.at(chiave) : std::vector<Voce>{};
            for (const auto& item : control<forms::ComboBox>(w.controllo).items()) cb.lista.push_back(item.text);
            const Variant v = fw.Valore();
            if (!v.isNull() && !v.isEmpty()) cb.valore = textOf(v);
            cb.abilitato = fw.control().enabled();
            continue;
        }
        Controllo& c = s[chiave];
        if (w.classe == Classe::Check) c.valore = std::to_string(fw.Value());
        else if (w.classe == Classe::Label) c.valore = control<forms::Label>(w.controllo).caption();
        else c.valore = control<forms::TextBox>(w.controllo).text();
        c.abilitato = fw.control().enabled();
        c.visibile = fw.control().visible();
    }
    for (std::string_view nome : kEtichette) {
        Controllo& c = s[std::string(nome)];
        if (nome.starts_with("lbl")) c.valore = control<forms::Label>(nome).caption();
        c.visibile = control(nome).visible();
    }
    s.servizio = servizio_;
    s.tipoChiamante = TipoChiamante;
    Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS"), info = service("ORVSystem_clsInfoSystem");
    for (const char* modulo : {"MULTCONT", "COGEEX"})
        if (util.holdsObject() && CBool(callWith(util, "ModuloAttivo", {Variant(modulo), byRef(info)}))) s.moduliAttivi.insert(modulo);
    if (auto p = i_objObjectParam.optionalObject<IclsParametriManager>())
        for (const char* k : {"CodAttivita", "CodArea"})
            if (p->Esiste(k)) s.parametriOggetto[k] = textOf(p->Valore(k));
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
            if (e.number() == static_cast<int32_t>(msgCodiceInesistente)) return std::nullopt;
            throw;
        }
    };
    return s;
}

void frmUrTfRedditi::scrivi(incometransfer::Stato& s) {
    for (size_t i = 0; i < kWrappers.size(); ++i) {
        const Wrapper& w = kWrappers[i];
        FieldWrapper& fw = *tutti_.at(i);
        const std::string chiave = chiaveDi(w);
        if (w.classe == Classe::Combo) {
            const Combo& cb = s.combo[chiave];
            voci_[chiave] = cb.voci;
            auto& box = control<forms::ComboBox>(w.controllo);
            std::vector<std::string> ora;
            for (const auto& item : box.items()) ora.push_back(item.text);
            if (ora != cb.lista) {
                if (!cb.voci.empty()) {
                    SafeArray coppie(0, static_cast<int32_t>(cb.voci.size()) - 1);
                    for (size_t k = 0; k < cb.voci.size(); ++k)
                        coppie.set(static_cast<int32_t>(k), Variant(SafeArray::of({cb.voci[k].codice.empty() ? Variant(Null{}) : Variant(cb.voci[k].codice),
                                                                                 Variant(cb.voci[k].testo)})));
                    fw.setLista(Variant(std::move(coppie)));
                }
                box.clear();
                for (const std::string& t : cb.lista) box.addItem(t);
            }
            fw.setValore(cb.valore ? Variant(*cb.valore) : Variant(Null{}));
            fw.control().setEnabled(cb.abilitato);
            continue;
        }
        const Controllo& c = s[chiave];
        const std::string valore = c.valore.value_or(std::string());
        if (w.classe == Classe::Check) {
            const int16_t v = valore == "1" ? 1 : valore == "2" ? 2 : 0;
            if (fw.Value() != v) fw.setValue(v);
        } else if (w.classe == Classe::Label) {
            control<forms::Label>(w.controllo).setCaption(valore);
        } else if (control<forms::TextBox>(w.controllo).text() != valore) {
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
    const auto messaggi = std::move(s.messaggi);
    s.messaggi.clear();
    for (const Messaggio& m : messaggi) ask(static_cast<int32_t>(m.numero), forms::mb::OKOnly, m.testo1, m.testo2);
}

// ---- The controls bag ------------------------------------------------------------------------------

void frmUrTfRedditi::ControlliToParametri() {
    auto b = bag().optionalObject<IclsParametriManager>();
    for (size_t i = 0; i < kSlotClassiVisuali; ++i) {
        FieldWrapper* w = i_arrClassiVisuali[i].get();
        if (!w) continue;
        const Variant v = w->kind() == forms::WrapperKind::Check ? Variant(w->Value() != 0 ? "1" : "0") : w->Valore();
        b->ImpostaValore(i_arrNomiClassiVisuali[i], v);
    }
    b->ImpostaValore("des_azienda_da", cv("txtdes_azienda_da")->Valore());
    b->ImpostaValore("des_azienda_a", cv("txtdes_azienda_a")->Valore());
    b->AggiungiVoce("detMultiAzi", 4, true, "Elenco Aziende", 3, i_listaAziende.aziende ? Variant(i_listaAziende.aziende) : Variant::nothing());
    b->Rimuovi("detMultiAziNoFilt");
    // The unfiltered copy is the bag's own; the user's list keeps its filter.
    Variant copia = Variant::nothing();
    if (i_listaAziende.aziende) {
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
        presetFatto_ = true;
        PresetControlli();
    }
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
    griglia.svuotata = true;
    for (const char* c : {"txtcod_azienda_da", "txtcod_azienda_a"}) {
        Variant valido(false);
        DecodificaIntervallo(c, valido);
    }
    regola([](incometransfer::Stato& s) {
        DichiarazioneModificata(s, "flg_iva");
        DichiarazioneModificata(s, "flg_ritenute");
        PeriodoModificato(s);
        s["raggr_infr"].valore = std::string();
        return true;
    });
    AggiornaRedditiSole();
}

// The hand-over of the external tax product, or the preset of another application's run.
void frmUrTfRedditi::PresetControlli() {
    Variant multiAzi(CreateObject(std::string(kFrmUrTfRedditi.classeMultiAzi)));
    if (TipoChiamante != "Z") {
        if (consegna()) LeggiDatiFileIni(i_objObjectParam);
        return;
    }
    control("tabStampaElab").setVisible(true);
    auto p = i_objObjectParam.optionalObject<IclsParametriManager>();
    std::vector<Variant> valori;
    for (const char* k : {"TipoChiamante", "CodAttivita", "NumEsercizio", "CodArea", "PrgElabStudi"})
        valori.emplace_back(p ? testoBag(*p, k) : std::string());
    Variant tr = service("ORVTransazione_clsTransazione"), info = service("ORVSystem_clsInfoSystem");
    Variant nessuno = Variant::nothing();
    callWith(multiAzi, "ImpostaControlliChiamante",
             {byRef(bag()), info, byRef(tr), byRef(nessuno), valori[0], valori[1], valori[2], valori[3], valori[4]});
}

void frmUrTfRedditi::InizializzaCost() { i_costanti = incometransfer::InizializzaCost(); }

void frmUrTfRedditi::LeggiDatiFileIni(Variant& parametri) {
    auto p = parametri.optionalObject<IclsParametriManager>();
    if (!p) throw vbError(vberr::ObjectRequired, "LeggiDatiFileIni", std::string(kComponente));
    std::map<std::string, std::string> valori;
    for (const char* k : {"FILE_INI", "AZIENDA", "ANNO_REDDITI", "PATH_FILE"})
        if (p->Esiste(k)) valori[k] = textOf(p->Valore(k));
    // The values are read by an instance of the entry class, which lives only for the read.
    Variant lettore(CreateObject(kComponente));
    Variant util(CreateObject("ORVUtilRedditi.clsUtilRedditi"));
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
        return;
    }
    auto b = bag().optionalObject<IclsParametriManager>();
    for (const auto& [chiave, valore] : dati->controlli) b->ImpostaValore(chiave, Variant(valore));
    if (dati->fileXmlExp) p->ImpostaValore("FILE_XML_EXP", Variant(*dati->fileXmlExp));
    cv("txtperiodo_anno")->control().setEnabled(false);
}

void frmUrTfRedditi::AggiornaRedditiSole() {
    regola([this](incometransfer::Stato& s) { RegolaRedditiSole(s, consegna()); return true; });
}

// ---- Load and launch ------------------------------------------------------------------------------

void frmUrTfRedditi::RegoleCaricamento() {
    i_listaAziende.controlli = bag();
    i_listaAziende.SvuotaGrigliaAnagrafiche();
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
    if (consegna() && !Trim(textOf(cv("txtcod_azienda_da")->Valore())).empty() &&
        !Trim(textOf(cv("txtcod_azienda_a")->Valore())).empty())
        CaricaListaAziende();
    cv("chkflg_tf_tesmo")->control().setVisible(false);
    control("cmdSelect").setEnabled(false);
    control("cmdDeselect").setEnabled(false);
    if (i_listaAziende.aziende && i_listaAziende.aziende->RecordCount() > 0) {
        control("cmdSelect").setEnabled(true);
        control("cmdDeselect").setEnabled(true);
    }
}

// A transfer to the 770 runs only once the user confirms it.
bool frmUrTfRedditi::ConfermaLancio() {
    auto b = bag().optionalObject<IclsParametriManager>();
    if (testoBag(*b, "flg_ritenute") != "1") return true;
    return ask(msgConferma770, forms::mb::YesNo | forms::mb::Question) != forms::mb::No;
}

// ---- Companies ------------------------------------------------------------------------------------

void frmUrTfRedditi::CaricaListaAziende() {
    i_listaAziende.controlli = bag();
    i_listaAziende.CaricaListaAziende(MultiAzi());
    controlli_ = i_listaAziende.controlli;
}

bool frmUrTfRedditi::TornaAziendeSelezionate(Variant& aziende) {
    const bool multiSessione =
        CLng(optional(service("ORVSystem_clsInfoSystem"), "TipoSessione", Variant(int32_t{0}))) == kSessioneMultiAzienda;
    i_listaAziende.controlli = bag();
    const bool ok = i_listaAziende.TornaAziendeSelezionate(aziende, !multiSessione || TipoChiamante == "Z", MultiAzi());
    controlli_ = i_listaAziende.controlli;
    return ok;
}

// ---- Related programs ------------------------------------------------------------------------------

std::vector<printjob::PrintJobForm::CampoRegistrato> frmUrTfRedditi::campiRegistrati() {
    std::vector<CampoRegistrato> out;
    for (size_t i = 0; i < kSlotClassiVisuali; ++i)
        if (i_arrClassiVisuali[i]) out.push_back({i_arrNomiClassiVisuali[i], i_arrClassiVisuali[i]});
    return out;
}

std::vector<printjob::PrintJobForm::CampoColonna> frmUrTfRedditi::campiCorrelati(const std::string& controllo) {
    if (controllo == "txtcod_area") return {{"cod_area", "cod_area"}};
    if (controllo == "txtcod_attivita") return {{"cod_attivita", "cod_attivita"}};
    return {};
}

// A subject code of the range: its name into the description box. Every code goes to the
// decode service, an empty one too. A search text that names no subject opens the box's
// lookup and leaves the box as typed; any other code the service refuses is emptied.
void frmUrTfRedditi::DecodificaIntervallo(const std::string& campo, Variant& valido) {
    const std::string descrizione = campo == "txtcod_azienda_da" ? "txtdes_azienda_da" : "txtdes_azienda_a";
    Ref<FieldWrapper> w = cv(campo);
    const std::string codice = textOf(w->Valore());
    valido.deref().assign(Variant(true));
    Variant tr = service("ORVTransazione_clsTransazione"), zero(int32_t{0});
    try {
        Variant rs = callWith(decodifiche(), "DecodificaAnagrafica", {byRef(tr), Variant(codice), Variant::missing(), byRef(zero)});
        cv(descrizione)->setValore(campoDi(rs, "des_ragsoc"));
    } catch (const ComError& e) {
        valido.deref().assign(Variant(false));
        if (e.number() == static_cast<int32_t>(msgCodiceInesistente)) {
            Variant util = service("ORVUtilitaAppMTS_clsUtilitaAppMTS");
            if (!codice.empty() && CBool(callWith(util, "TestoRicerca", {byRef(tr), Variant(codice)}))) {
                w->LookUp();
                return;
            }
            const std::string utente = textOf(optional(service("ORVSystem_clsInfoSystem"), "CodUtente", Variant("")));
            ask(msgSoggettoNonDecodificato, forms::mb::OKOnly, codice, utente);
        } else if (e.number() != static_cast<int32_t>(msgCodiceObsoleto)) {  // an obsolete code is emptied silently
            ask(e.number(), forms::mb::OKOnly);
        }
        w->setValore(Variant(""));
        if (w->control().available()) setFocus(w->control());
    }
}

Variant& frmUrTfRedditi::decodifiche() const {
    if (!i_objDecodifiche.holdsObject()) i_objDecodifiche = Variant(CreateObject("ORVDecodifiche.clsDecodifiche"));
    return i_objDecodifiche;
}

void frmUrTfRedditi::Form_Unload(int16_t& Cancel) {
    PrintJobForm::Form_Unload(Cancel);
    i_objDecodifiche = Variant::nothing();
    for (Ref<FieldWrapper>& w : i_arrClassiVisuali) {
        if (!w) continue;
        w->events().disconnectAll();
        w->Termina();
        w = nullptr;
    }
    for (Ref<FieldWrapper>& w : tutti_)
        if (w) w->events().disconnectAll();
    tutti_.clear();
}

const ClassInfo& frmUrTfRedditi::info() const {
    static const ClassInfo table = [] {
        using T = frmUrTfRedditi;
        auto self = [](forms::Form& f) -> T& { return static_cast<T&>(f); };
        Members<forms::Form> m("frmUrTfRedditi", "", Guid{}, Guid{});
        m.method("ControlliToParametri", {}, VarType::Empty, [self](forms::Form& f, CallArgs&) {
            self(f).ControlliToParametri();
            return Variant();
        });
        m.method("ParametriToControlli", {}, VarType::Empty, [self](forms::Form& f, CallArgs&) {
            self(f).ParametriToControlli();
            return Variant();
        });
        m.method("SoloIvaSelezionata", {}, VarType::Boolean,
                 [self](forms::Form& f, CallArgs&) { return Variant(SoloIvaSelezionata(self(f).leggi())); });
        m.method("CaricaListaAziende", {}, VarType::Empty, [self](forms::Form& f, CallArgs&) {
            self(f).CaricaListaAziende();
            return Variant();
        });
        m.method("AggiornaRedditiSole", {}, VarType::Empty, [self](forms::Form& f, CallArgs&) {
            self(f).AggiornaRedditiSole();
            return Variant();
        });
        m.method("InizializzaCost", {}, VarType::Empty, [self](forms::Form& f, CallArgs&) {
            self(f).InizializzaCost();
            return Variant();
        });
        m.method("LeggiDatiFileIni", {byRefParam("a_objObjectParam")}, VarType::Empty, [self](forms::Form& f, CallArgs& a) {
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
            std::string CostantiIni::*nome = member;
            m.get(name, {}, VarType::String, [self, nome](forms::Form& f, CallArgs&) { return Variant(self(f).i_costanti.*nome); });
            m.let(name, {param("v", VarType::String)}, [self, nome](forms::Form& f, CallArgs& a) {
                self(f).i_costanti.*nome = CStr(a[0]);
                return Variant();
            });
        }
        m.get("ControlliUser", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) { return self(f).controlli_; });
        // The wrapper of a control by its name, the description boxes' included (5 for a control without one).
        m.get("FieldWrapper", {param("a_strControllo", VarType::String)}, VarType::Object, [self](forms::Form& f, CallArgs& a) {
            return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(self(f).cv(CStr(a[0])).get()))));
        });
        m.get("i_intNumClassiVisuali", {}, VarType::Integer,
              [self](forms::Form& f, CallArgs&) { return Variant(self(f).i_intNumClassiVisuali); });
        m.get("i_arrNomiClassiVisuali", {}, VarType::Variant, [self](forms::Form& f, CallArgs&) {
            SafeArray names(0, static_cast<int32_t>(kSlotClassiVisuali) - 1);
            for (size_t i = 0; i < kSlotClassiVisuali; ++i)
                if (!self(f).i_arrNomiClassiVisuali[i].empty()) names.set(static_cast<int32_t>(i), Variant(self(f).i_arrNomiClassiVisuali[i]));
            return Variant(std::move(names));
        });
        std::vector<MemberInfo> rows = forms::formMembers();
        for (MemberInfo& r : printjob::printJobMembers()) rows.push_back(std::move(r));
        for (MemberInfo& r : printjob::relatedProgramMembers()) rows.push_back(std::move(r));
        const ClassInfo built = m.build();
        for (MemberInfo& r : built.membersToJoin()) rows.push_back(std::move(r));
        return ClassInfo("frmUrTfRedditi", "", Guid{}, guid("{3E8C1F52-7A46-4B9D-8E21-5D0C6F7A9B33}"), std::move(rows));
    }();
    return table;
}

}  // namespace orv::incometransfer
