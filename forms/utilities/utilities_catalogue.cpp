/*
 * Holds the company-utilities table as constant data, with a lookup by flag key. The form builds
 * its check boxes from these rows and then uses a row's position as the index of that box's
 * wrapper, so the table and the wrapper array must stay in step. The same rows give the labels,
 * hints and starting state, the module text that may hide a box, and the keys under which flags
 * are written to and read from the controls bag. Nothing changes the table at run time; what
 * varies per window is kept in the form.
 */
#include "forms/utilities/utilities_catalogue.h"

namespace orv::companyutilities {

// A row's position ties it to the form: flg_utilita_cont at 0 owns wrapper slot 0, flg_dich_int at
// 27 owns slot 27. Adding or removing a row means changing the 28 here and in the header together;
// with too few rows the array would end in value-initialised ones with an empty key. A dependent
// and its main are paired by key in kDependencies, not by position, as flg_utilita_saldiIVA at 9
// and flg_utilita_saldiIVA_sto at 24 show. Both dependents carry a false among their two state
// flags, while the other 26 rows have true twice.
const std::array<Utility, 28> kUtilities{{
    {"flg_utilita_cont", "chkflg_utilita_cont", kProgressivi, 180, 300, 1335, "Saldi contabili", "Ricos. Saldi Contabili",
     "Ricostruisce i saldi contabili (Clienti/Fonitori/Piano Conti) dalle reg. di Prima Nota", true, true, "COGE"},
    {"flg_utilita_cont_chiusi", "chkflg_utilita_cont_chiusi", kProgressivi, 1680, 300, 1695, "Esercizi chiusi",
     "Ricos. Saldi Contabili Esercizi Chiusi", "Ricostruisce i saldi contabili degli esercizi chiusi", false, true, "COGE"},
    {"flg_utilita_mag", "chkflg_utilita_mag", kProgressivi, 180, 1380, 3555, "Progressivi Magazzino", "Ricos. Prog. Magazzino",
     "Ricostruisce i progressivi di magazzino articolo/lotti/commesse/matricole dai relativi movimenti", true, true, "COMAG"},
    {"flg_utilita_ord", "chkflg_utilita_ord", kProgressivi, 180, 1620, 3555, "Progressivi ordinato/impegnato per articolo",
     "Ricos. Prog. Ordini/Impegni", "Ricostruisce i progressivi di ordinato e impegnato per articolo (OR_CONART)", true, true,
     "IMPEGNI|ORDINI|PREVEN"},
    {"flg_utilita_part", "chkflg_utilita_part", kProgressivi, 180, 1020, 1935, "Partite/Scadenze", "Ricos. Partite/Scadenze",
     "Ricostruisce il valore del pagato sui documenti Partite/Scadenze", true, true, "PARTITE|SCADENZE"},
    {"flg_utilita_fatt", "chkflg_utilita_fatt", kProgressivi, 180, 2220, 2175, "Fatturato Clienti/Fornitori",
     "Ricos. Fatturato Clienti/Fornitori", "Ricostruisce il fatturato Clienti/Fornitori", true, true, ""},
    {"flg_utilita_provvi", "chkflg_utilita_provvi", kProgressivi, 180, 1860, 3255, "Progressivi Provvigioni sull'agente",
     "Ricos. Prog. Provvigioni", "Ricostruisce i progressivi delle provvigioni", true, true, "PROVVI"},
    {"flg_utilita_canc_tmp", "chkflg_utilita_canc_tmp", kCancellazione, 240, 600, 1935, "Tabelle temporanee",
     "Canc. tabelle temporanee", "Cancella le tabelle temporanee", true, true, ""},
    {"flg_utilita_canc_partite", "chkflg_utilita_canc_partite", kCancellazione, 240, 360, 1935, "Partite non utilizzate",
     "Canc. Partite non util.", "Cancella le partite non utilizzate", true, true, "PARTITE"},
    {"flg_utilita_saldiIVA", "chkflg_utilita_saldiIVA", kProgressivi, 180, 540, 1335, "Saldi IVA", "Ricos. Saldi IVA",
     "Ricostruisce i Saldi IVA", true, true, "COGE"},
    {"flg_utilita_progNumAzi", "chkflg_utilita_progNumAzi", kRicostruzione, 120, 900, 3135, "Progressivi Numerazione Aziendali",
     "Ricos. Progressivi numerazione Aziendali", "Ricostruisce i progressivi di numerazione aziendali", true, true, ""},
    {"flg_utilita_progNumCom", "chkflg_utilita_progNumCom", kRicostruzione, 120, 1140, 3195, "Progressivi Numerazione Comuni",
     "Ricos. Progressivi numerazione Comuni", "Ricostruisce i progressivi di numerazione comuni", true, true, ""},
    {"flg_schede_art", "chkflg_schede_art", kCancellazione, 240, 840, 3195, "Dati stampa schede articoli inconsistenti",
     "Ricos. dati schede articoli inconsistenti",
     "Cancella i progressivi schede articoli inconsistenti (derivanti per es. da stampa interrotta)", true, true, "COMAG"},
    {"flg_varianti_art", "chkflg_varianti_art", kRicostruzione, 120, 1560, 3195, "Allinea varianti articoli",
     "Ricos. descr. varianti articoli", "Allinea varianti articoli", true, true, "VARIANTI"},
    {"flg_prezzo_acq", "chkflg_prezzo_acq", kRicostruzione, 120, 300, 3195, "Costo su movimenti vendita",
     "Prezzo acq. su mov. vendita", "Ricostruisce il prezzo acquisto su movimenti di vendita per statistiche sul fatturato", true,
     true, "COMAG"},
    {"flg_allinea_crm", "chkflg_allinea_crm", kRicostruzione, 120, 1800, 3435, "Allineamento Prospect da anagrafiche di Z/",
     "Allinea Prospect da anag. di z/", "Allinea i dati Prospect da Anagrafiche/Clienti/Sedi di z/", true, true, "CRM"},
    {"flg_sincro_srv_std", "chkflg_sincro_srv_std", kRicostruzione, 120, 2280, 2835, "Sincronizza servizi standard",
     "Sincronizza servizi standard", "Sincronizza servizi standard", true, true, ""},
    {"flg_sto_prezzi", "chkflg_sto_prezzi", kProgressivi, 180, 2820, 2835, "Storico ultimi prezzi", "Ricos. storico prezzi",
     "Ricostruisce lo storico prezzi", true, true, "COMAG"},
    {"flg_saldi_fidelity", "chkflg_saldi_fidelity", kProgressivi, 180, 3060, 2595, "Saldi Fidelity", "Ricos. saldi fidelity",
     "Ricostruisce i saldi fidelity", true, true, "FIDELITY"},
    {"flg_utilita_saldiIVAMargine", "chkflg_utilita_saldiIVAMargine", kProgressivi, 180, 780, 1935, "Saldi IVA a Margine",
     "Ricos. Saldi IVA Margine", "Ricostruisce i Saldi IVA a Margine", true, true, "REGIVA"},
    {"flg_IVAesigDiff", "chkflg_IVAesigDiff", kRicostruzione, 120, 2040, 3435, "Associa inc.-fatt. IVA esig. diff. da Partite",
     "Associa IVA esig. diff. da Partite", "Associa Incassi-Fatture IVA esigibilità differita da Partite", true, true, "COGE"},
    {"flg_FIFO", "chkflg_FIFO", kProgressivi, 180, 3300, 3435, "Carichi per FIFO continuo esercizi chiusi",
     "Ricos. carichi FIFO continuo esercizi chiusi", "Ricostruzione movimenti carichi per FIFO continuo degli esercizi chiusi",
     true, true, "COGE"},
    {"flg_CONTRIB", "chkflg_contrib", kProgressivi, 180, 3540, 3435, "Progressivi qtà utilizzate per contributi esenti",
     "Ricos qtà utilizzate per contributi esenti", "Ricostruzione progressivi qtà utilizzate per calcolo contributi esenti", true,
     true, "CONTRIBUTI"},
    // The job labels this key with the same short name.
    {"flg_utilita_volume", "chkflg_utilita_volume", kProgressivi, 180, 2460, 3435, "Volume affari totale per azienda annuale",
     "Ricos. Volume d'Affari", "Ricostruisce il volume d'affari totale dell'azienda", true, true, ""},
    {"flg_utilita_saldiIVA_sto", "chkflg_utilita_saldiIVA_sto", kProgressivi, 1680, 540, 2055, "Azzera Saldi IVA storici",
     "Azzera Saldi IVA storici", "Azzera Saldi IVA storici", false, false, ""},
    {"flg_saldi_comm", "chkflg_saldi_comm", kProgressivi, 180, 3900, 3435, "Quadratura saldi magaz.  e saldi commessa ",
     "Quadratura saldi commesse", "Quadratura saldi di magazzino e saldi per commessa.", true, true, "COMMESSE|ESIGIP"},
    {"flg_controp_param", "chkflg_controp_param", kRicostruzione, 120, 2520, 3435, "Controp param.-  Allinea des. campi param.",
     "Controp. Param. - Allinea des. campi param.",
     "Allineamento descrizione campi contropartite parametriche di tutte le aziende gestite.", true, true, "COMAG"},
    {"flg_dich_int", "chkflg_dich_int", kProgressivi, 180, 4140, 3435, "Plafond dichiarazione d'intento", "Plafond dich. intento",
     "Ricostruzione plafond per dichiarazione d'intento", true, true, ""},
}};

// Resolves a key by comparing it with the rows in table order. The result points into kUtilities
// itself, so it stays valid for the whole run and must not be freed. Its distance from the start
// of the array is also the slot of the box's wrapper: for flg_utilita_mag that is 2. The form's cv
// makes the same search but returns the wrapper instead of the row.
const Utility* findUtility(std::string_view key) {
    // Keys are compared exactly, case included: flg_CONTRIB finds the row at 22, while flg_contrib
    // finds none although the box is named chkflg_contrib. The first match ends the search, so a
    // second row with the same key could not be reached from here; keys have to be unique.
    for (const Utility& u : kUtilities)
        if (u.key == key) return &u;
    // An empty key ends here too, because no row has one. The caller has to test the pointer
    // before reading through it.
    return nullptr;
}

}  // namespace orv::companyutilities
