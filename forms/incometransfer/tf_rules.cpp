/*
 * Decides which controls of the form are enabled, ticked, shown or filled, from the tax period,
 * the ticked boxes and the caller kind. A handler such as PeriodoModificato or
 * DichiarazioneModificata expects the changed value to be in Stato already, then runs smaller
 * rules that read it from there. The declaration boxes and flg_calc_imp exclude each other through
 * a pair of rules, one for each direction. Later rules can overwrite what earlier ones set, so the
 * order of calls inside the handlers matters. The year and grouping checks return false after
 * adding a message.
 */
#include "forms/incometransfer/tf_rules.h"

#include <charconv>
#include <climits>

namespace orv::incometransfer {

const std::vector<std::string> dichiarazioni = {"flg_iva",     "flg_ritenute", "flg_unicosc", "flg_irapsc",
                                                "flg_unicoenc", "flg_irapenc", "flg_unicosp", "flg_irapsp",
                                                "flg_unicopf", "flg_irappf",   "flg_studsett", "flg_param"};

namespace {

// A year field as a whole number; nothing when empty or not a number.
std::optional<int> anno(const Stato& s, const std::string& chiave) {
    const std::string t = s.testo(chiave);
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    if (a == std::string::npos) return std::nullopt;
    int v = 0;
    // Outer spaces are ignored, but the rest must be a number to its last character: " 2012 "
    // gives 2012, while "2012x", "20 12" and a value too large for int give nothing.
    auto [p, ec] = std::from_chars(t.data() + a, t.data() + b + 1, v);
    if (ec != std::errc{} || p != t.data() + b + 1) return std::nullopt;
    return v;
}

// Enables the box when `condizione` holds; otherwise disables and unticks it.
void abilitaSe(Stato& s, const std::string& chiave, bool condizione) {
    Controllo& c = s[chiave];
    // Enabling leaves the value alone, so a box that was disabled here comes back unticked, not
    // with its earlier tick.
    c.abilitato = condizione;
    if (!condizione) c.valore = "0";
}

// An empty or invalid period reads as 0 and keeps the simulation off, just as 2010 does.
void abilitaSimulazione(Stato& s, const std::string& simulazione, const std::string& dichiarazione) {
    abilitaSe(s, simulazione, periodo(s) >= 2011 && s.spuntato(dichiarazione));
}

// Refills the visible list from the service's list, all entries or only those with a code.
void riempi(Stato& s, const std::string& chiave, bool soloConCodice) {
    Combo& cb = s.combo[chiave];
    const auto& voci = s.servizio[chiave];
    // The full entries are copied only while voci is empty. The filter applies to lista alone, so
    // a position in lista need not match the same position in voci.
    if (cb.voci.empty()) cb.voci = voci;
    cb.lista.clear();
    for (const Voce& v : voci)
        if (!soloConCodice || !v.codice.empty()) cb.lista.push_back(v.testo);
}

// The choice is stored as given, without a lookup in the list, so callers must pass a code that
// fits; nullopt means no choice.
void impostaCombo(Stato& s, const std::string& chiave, bool soloConCodice, bool abilitato,
                  std::optional<std::string> valore) {
    riempi(s, chiave, soloConCodice);
    Combo& cb = s.combo[chiave];
    cb.abilitato = abilitato;
    cb.valore = std::move(valore);
}

void messaggio(Stato& s, uint32_t numero, std::string testo1 = {}, std::string testo2 = {}) {
    s.messaggi.push_back({numero, std::move(testo1), std::move(testo2)});
}

// The intra-year box follows Studi di settore and Parametri; `svuota` also empties the two year fields.
void disponibilitaInfrannuale(Stato& s, bool svuota) {
    // One of the two boxes is enough: unticking flg_studsett while flg_param stays ticked keeps
    // the values of flg_elabinfr and of both years.
    if (s.spuntato("flg_studsett") || s.spuntato("flg_param")) {
        s["flg_elabinfr"].abilitato = true;
        const bool infr = s.spuntato("flg_elabinfr");
        s["elab_anno"].abilitato = infr;
        s["colleg_anno"].abilitato = infr;
        return;
    }
    s["flg_elabinfr"].abilitato = false;
    s["flg_elabinfr"].valore = "0";
    for (const char* k : {"elab_anno", "colleg_anno"}) {
        s[k].abilitato = false;
        if (svuota) s[k].valore = std::string();
    }
}

// Ties a code box to its description box, its caption, the module it needs, the caller parameter
// that can fill it and the name used in messages. It lets the same code serve both the area and
// the activity.
struct AreaAttivita {
    const char* campo;
    const char* descrizione;
    const char* etichetta;
    const char* modulo;
    const char* parametro;
    const char* testoCampo;
};
const AreaAttivita attivita{"cod_attivita", "des_attivita", "lblcod_attivita", "MULTCONT", "CodAttivita",
                            "Codice Attività contabile"};
const AreaAttivita area{"cod_area", "des_area", "lblcod_area", "COGEEX", "CodArea", "Codice Area contabile"};

// The code is emptied first because the decode then clears the description and returns without a
// message.
void svuotaDecodifica(Stato& s, const AreaAttivita& a) {
    s[a.campo].valore = std::string();
    DecodificaAreaAttivita(s, a.campo);
}

// For caller "Z": the box takes the caller's parameter once, while empty, when its module is active.
void daParametri(Stato& s, const AreaAttivita& a) {
    if (!s.moduliAttivi.contains(a.modulo) || !s.testo(a.campo).empty()) return;
    auto it = s.parametriOggetto.find(a.parametro);
    if (it == s.parametriOggetto.end()) return;
    s[a.campo].abilitato = true;
    // The value must be stored before the decode, which reads the code from the state.
    s[a.campo].valore = it->second;
    DecodificaAreaAttivita(s, a.campo);
}

}  // namespace

int periodo(const Stato& s) { return anno(s, "periodo_anno").value_or(0); }

// flg_ritenute outranks the others: ticked together with flg_cu it still gives 2003. Without it,
// flg_cu gives 2014 and another declaration alone gives 2004; flg_param alone counts as nothing
// ticked and gives 2003.
int AnnoMinimo(const Stato& s) {
    // The declarations that set a minimum: the CU counts here, Parametri does not.
    bool qualcuna = s.spuntato("flg_cu");
    for (const auto& k : dichiarazioni) qualcuna = qualcuna || (k != "flg_param" && s.spuntato(k));
    if (!qualcuna || s.spuntato("flg_ritenute")) return 2003;
    return s.spuntato("flg_cu") ? 2014 : 2004;
}

bool ControllaPeriodo(Stato& s) {
    const int minimo = AnnoMinimo(s);
    // An empty or unreadable period counts as 0, so it is refused as well.
    if (periodo(s) >= minimo) return true;
    messaggio(s, msgValoreNonAmmesso, "Anno inferiore al " + std::to_string(minimo) + ": valore non ammesso");
    return false;
}

bool ControllaAnnoElaborazione(Stato& s) {
    const auto elab = anno(s, "elab_anno");
    if (!elab) return true;
    const int p = periodo(s);
    // For period 2010, the years 2011 and 2012 pass. 2010 or earlier is refused and the field
    // emptied, while 2013 or later is refused but left in the field. An empty year was accepted
    // above.
    if (*elab <= p) {
        s["elab_anno"].valore = std::string();
        messaggio(s, msgAnnoNonSuccessivo, "Anno di elaborazione", "Periodo di imposta");
        return false;
    }
    if (*elab > p + 2) {
        messaggio(s, msgValoreNonAmmesso, "L'anno di elaborazione indicato non è ammesso");
        return false;
    }
    return true;
}

bool ControllaAnnoCollegamenti(Stato& s) {
    if (!s.spuntato("flg_elabinfr")) return true;
    // Both years are tested even when the first fails, so one call can add two messages.
    bool valido = true;
    const int p = periodo(s);
    const auto elab = anno(s, "elab_anno");
    if (elab && *elab <= p) {
        messaggio(s, msgValoreNonAmmesso, "L'anno di elaborazione indicato non è ammesso");
        valido = false;
    }
    const auto colleg = anno(s, "colleg_anno");
    // For period 2010 and processing year 2012, the links year may be 2010 to 2012. Without a
    // processing year the upper bound is INT_MIN, so a filled links year is refused; an empty one
    // passes.
    if (colleg && !(p <= *colleg && *colleg <= elab.value_or(INT_MIN))) {
        messaggio(s, msgValoreNonAmmesso,
                  "L'anno collegamenti non è coerente con il periodo di imposta e/o l'anno di elaborazione infrannuale");
        valido = false;
    }
    return valido;
}

bool ControllaRaggruppamento(Stato& s) {
    if (!s.spuntato("flg_elabinfr") || !s.testo("raggr_infr").empty()) return true;
    messaggio(s, msgValoreNonAmmesso, "Assente raggruppamento e valorizzata elaborazione infrannuale Studi Settore");
    return false;
}

void PeriodoModificato(Stato& s) {
    CaricaModalitaPresentazione(s);
    const bool enc = periodo(s) >= 2005;
    s["flg_unicoenc"].abilitato = enc;
    s["flg_irapenc"].abilitato = enc;
    AbilitaSimulazioneImposte(s);
    AbilitaSimulazioneIva(s);
    AbilitaSimulazioneUnicoSC(s);
    AbilitaSimulazioneUnicoENC(s);
    AbilitaSimulazioneStudi(s);
    // Must follow the enabling of the ENC boxes: for caller "Z" it disables them again. It also
    // unticks flg_ritenute there, which ImpostaDatiTrasferiti and CaricaTipoModello770 read
    // afterwards.
    ImpostaAreaAttivita(s);
    AbilitaSimulazioneUnicoPF(s);
    AbilitaSimulazioneUnicoSP(s);
    ImpostaDescrizioniIrap(s);
    ImpostaDatiTrasferiti(s);
    CaricaTipoModello770(s);
}

void AbilitaSimulazioneImposte(Stato& s) { abilitaSe(s, "flg_sim_imp", periodo(s) >= 2006 && s.spuntato("flg_calc_imp")); }
void AbilitaSimulazioneIva(Stato& s) { abilitaSimulazione(s, "flg_sim_iva", "flg_iva"); }
void AbilitaSimulazioneUnicoSC(Stato& s) { abilitaSimulazione(s, "flg_sim_unisc", "flg_unicosc"); }
void AbilitaSimulazioneUnicoENC(Stato& s) { abilitaSimulazione(s, "flg_sim_unienc", "flg_unicoenc"); }
void AbilitaSimulazioneUnicoPF(Stato& s) { abilitaSimulazione(s, "flg_sim_unipf", "flg_unicopf"); }
void AbilitaSimulazioneUnicoSP(Stato& s) { abilitaSimulazione(s, "flg_sim_unisp", "flg_unicosp"); }

// For caller "Z" the box is locked and ticked whatever the period. For other callers it is locked
// and unticked before 2011, and from 2011 it is available while flg_studsett or flg_param is
// ticked.
void AbilitaSimulazioneStudi(Stato& s) {
    const bool z = s.tipoChiamante == "Z";
    if (!z && periodo(s) >= 2011) {
        abilitaSe(s, "flg_sim_stsett", s.spuntato("flg_studsett") || s.spuntato("flg_param"));
        return;
    }
    s["flg_sim_stsett"].abilitato = false;
    s["flg_sim_stsett"].valore = z ? "1" : "0";
}

void ImpostaDescrizioniIrap(Stato& s) {
    const std::string prefisso = periodo(s) >= 2008 ? "Irap sogg. ad Unico " : "Irap Unico ";
    for (const char* tipo : {"SC", "ENC", "PF", "SP"}) {
        std::string suffisso = tipo;
        // Lower case is needed for the label's key: "SC" leads to lblcod_rigo_iq_unisc, captioned
        // "Irap sogg. ad Unico SC" from 2008 and "Irap Unico SC" before.
        for (char& ch : suffisso) ch = static_cast<char>(ch - 'A' + 'a');
        s["lblcod_rigo_iq_uni" + suffisso].valore = prefisso + tipo;
    }
}

void AvvioCU(Stato& s) {
    s["flg_cu"].abilitato = true;
    if (periodo(s) < 2014) {
        s["flg_cu"].valore = "0";
        s["flg_cu"].abilitato = false;
    }
}

void CUModificato(Stato& s) {
    abilitaSe(s, "flg_cu_inps", periodo(s) >= 2015 && s.testo("flg_cu") != "0");
}

// One declaration box holding something other than "0" is enough to disable and untick
// flg_calc_imp. AbilitaDichiarazioni is the opposite direction.
void AbilitaCalcoloImposte(Stato& s) {
    bool nessuna = true;
    for (const auto& k : dichiarazioni) nessuna = nessuna && s.testo(k) == "0";
    abilitaSe(s, "flg_calc_imp", nessuna);
}

// The boxes are cleared in both cases: unticking flg_calc_imp makes them available again but does
// not restore earlier ticks.
void AbilitaDichiarazioni(Stato& s) {
    const bool calcolo = s.spuntato("flg_calc_imp");
    for (const auto& k : dichiarazioni) {
        s[k].valore = "0";
        s[k].abilitato = !calcolo;
    }
}

// flg_param and flg_cu are not among the boxes tested, so ticking them does not change the answer.
bool SoloIvaSelezionata(const Stato& s) {
    if (!s.spuntato("flg_iva")) return false;
    for (const char* k : {"flg_ritenute", "flg_unicosc", "flg_irapsc", "flg_unicoenc", "flg_irapenc", "flg_unicosp",
                          "flg_irapsp", "flg_unicopf", "flg_irappf", "flg_studsett", "flg_calc_imp"})
        if (s.testo(k) != "0") return false;
    return true;
}

void DichiarazioneModificata(Stato& s, const std::string& chiave) {
    if (chiave == "flg_iva") {
        const bool iva = s.spuntato("flg_iva");
        s["flg_cent"].abilitato = iva;
        s["flg_sim_iva"].abilitato = iva;
        if (!iva) {
            s["flg_cent"].valore = "0";
            s["flg_sim_iva"].valore = "0";
        }
        Combo& cb = s.combo["ind_mod_presiva"];
        cb.abilitato = iva;
        cb.valore = iva ? std::optional<std::string>("4") : std::nullopt;
        AbilitaCalcoloImposte(s);
        // This has the last word on flg_sim_iva: with period 2010 and flg_iva ticked, the box
        // enabled above is disabled again.
        AbilitaSimulazioneIva(s);
    } else if (chiave == "flg_ritenute") {
        CaricaModalitaRecupero(s);
        // Must run after CaricaModalitaRecupero: with flg_ritenute unticked it empties the
        // ind_recup list which that call has just filled.
        CaricaTipoModello770(s);
        ImpostaDatiTrasferiti(s);
        AbilitaCalcoloImposte(s);
    } else if (chiave == "flg_unicosc" || chiave == "flg_unicoenc" || chiave == "flg_unicosp" || chiave == "flg_unicopf") {
        // Dropping the nine characters of "flg_unico" leaves the suffix: "flg_unicosc" gives "sc"
        // and so the box flg_sim_unisc.
        abilitaSimulazione(s, "flg_sim_uni" + chiave.substr(9), chiave);
        AbilitaCalcoloImposte(s);
    } else if (chiave.starts_with("flg_irap")) {
        AbilitaCalcoloImposte(s);
    } else if (chiave == "flg_studsett" || chiave == "flg_param") {
        // The year fields are emptied only when the change came from flg_studsett; a change of
        // flg_param disables them with their text kept.
        disponibilitaInfrannuale(s, chiave == "flg_studsett");
        AbilitaCalcoloImposte(s);
        AbilitaSimulazioneStudi(s);
        ImpostaAreaAttivita(s);
    } else if (chiave == "flg_elabinfr") {
        const bool infr = s.spuntato("flg_elabinfr");
        for (const char* k : {"elab_anno", "colleg_anno", "raggr_infr"}) {
            s[k].abilitato = infr;
            if (!infr) s[k].valore = std::string();
        }
        if (infr) s["raggr_infr"].valore = "099";
    } else if (chiave == "flg_calc_imp") {
        AbilitaDichiarazioni(s);
        AbilitaSimulazioneImposte(s);
    } else if (chiave == "flg_cu") {
        CUModificato(s);
    }
}

// With flg_ritenute ticked, "T" is chosen for every period, but from 2014 the list is locked on
// it.
void CaricaModalitaRecupero(Stato& s) {
    if (s.spuntato("flg_ritenute"))
        impostaCombo(s, "ind_recup", true, periodo(s) < 2014, "T");
    else
        impostaCombo(s, "ind_recup", false, false, std::nullopt);
}

void CaricaTipoModello770(Stato& s) {
    if (!s.spuntato("flg_ritenute")) {
        impostaCombo(s, "ind_tipomod770", false, false, std::nullopt);
        s.combo["ind_recup"].lista.clear();
    } else if (periodo(s) >= 2016) {
        impostaCombo(s, "ind_tipomod770", false, false, std::nullopt);
    } else {
        impostaCombo(s, "ind_tipomod770", true, true, "S");
    }
}

void ImpostaDatiTrasferiti(Stato& s) {
    // One condition drives the filter, the enabled state and the choice, so both lists are either
    // available with "0" chosen or locked with no choice.
    const bool attivi = s.spuntato("flg_ritenute") && periodo(s) >= 2012;
    for (const char* k : {"IndDatiTrasfContab", "IndDatiTrasfPaghe"})
        impostaCombo(s, k, attivi, attivi, attivi ? std::optional<std::string>("0") : std::nullopt);
}

// The choice is carried over by its code: the text of the chosen entry is looked up in the
// rebuilt list and the box takes that entry's code, or no choice when the text is gone.
void CaricaModalitaPresentazione(Stato& s) {
    Combo& cb = s.combo["ind_mod_presiva"];
    const auto& servizio = s.servizio["ind_mod_presiva"];
    if (cb.voci.empty()) cb.voci = servizio;
    // The text must be remembered before the loop, which may rewrite entry 5. As that entry's text
    // changes at 2004, moving the period from 2003 to 2004 drops the choice if it was entry 5;
    // moving from 2004 to 2005 keeps it.
    std::string ricordato;
    if (cb.valore && !cb.valore->empty())
        for (const Voce& v : cb.voci)
            if (v.codice == *cb.valore) {
                ricordato = v.testo;
                break;
            }
    const int p = periodo(s);
    cb.lista.clear();
    std::vector<Voce> mostrate;
    for (size_t i = 0; i < servizio.size(); ++i) {
        Voce v = servizio[i];
        // Positions count from 0 in the service's order, so reordering that list would hide other
        // entries. Period 2005 hides only entry 6, and 2006 hides 3 and 6.
        if ((i == 3 && p >= 2006) || (i == 6 && p >= 2004)) continue;
        if (i == 5) {
            v.testo = p >= 2004 ? "Soggetto che invia le proprie dich." : "Soggetto che invia con Internet";
            if (cb.voci.size() > 5) cb.voci[5] = v;
        }
        cb.lista.push_back(v.testo);
        mostrate.push_back(std::move(v));
    }
    cb.valore.reset();
    if (ricordato.empty()) return;
    for (const Voce& v : mostrate)
        if (v.testo == ricordato) {
            cb.valore = v.codice;
            return;
        }
}

bool DecodificaAreaAttivita(Stato& s, const std::string& campo) {
    // Any key other than "cod_area" is handled as the activity.
    const AreaAttivita& a = campo == area.campo ? area : attivita;
    s[a.descrizione].valore = std::string();
    const std::string codice = s.testo(a.campo);
    if (codice.empty()) return true;
    // With no decode function set, a filled code is reported as nonexistent. The description is
    // already cleared by then, so no old text stays beside a refused code.
    auto descrizione = s.decodifica ? s.decodifica(a.campo, codice) : std::nullopt;
    if (!descrizione) {
        messaggio(s, msgCodiceInesistente, a.testoCampo);
        return false;
    }
    s[a.descrizione].valore = *descrizione;
    return true;
}

// Callers other than "Z" get both codes hidden and emptied. For "Z" the other declarations are
// cleared and locked, and the codes are kept or filled only while flg_studsett or flg_param is
// ticked.
void ImpostaAreaAttivita(Stato& s) {
    if (s.tipoChiamante != "Z") {
        for (const AreaAttivita* a : {&attivita, &area}) {
            s[a->descrizione].visibile = false;
            s[a->campo].visibile = false;
            svuotaDecodifica(s, *a);
            s[a->etichetta].visibile = false;
        }
        return;
    }
    for (const auto& k : dichiarazioni) {
        if (k == "flg_studsett" || k == "flg_param") continue;
        s[k].valore = "0";
        s[k].abilitato = false;
    }
    AbilitaSimulazioneStudi(s);
    if (!s.spuntato("flg_studsett") && !s.spuntato("flg_param")) {
        for (const AreaAttivita* a : {&attivita, &area}) {
            s[a->campo].abilitato = false;
            svuotaDecodifica(s, *a);
        }
        return;
    }
    daParametri(s, attivita);
    daParametri(s, area);
}

void AreaAttivitaPerModuli(Stato& s) {
    for (const AreaAttivita* a : {&attivita, &area}) {
        // Each box is judged by its own module. Values stay as they are, and an active module does
        // not make a hidden box visible again.
        if (s.moduliAttivi.contains(a->modulo)) continue;
        for (const char* k : {a->campo, a->descrizione}) {
            s[k].visibile = false;
            s[k].abilitato = false;
        }
    }
}

}  // namespace orv::incometransfer
