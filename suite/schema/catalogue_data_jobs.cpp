// The catalogue's tables of the background jobs and of the company utilities
// (format as in catalogue_data.cpp): the job queue and its status records, and
// the accounting and warehouse tables that the utilities read and write.
#include <string_view>

namespace orv::schema::data {

// Supplies the declarations of the job queue, the accounting and warehouse tables of the company
// utilities, and the company, option and layout tables that the print and processing forms use.
// The tables join through shared prg_ and cod_ columns: a job's status records carry its prg_elab,
// and a payment leads through prg_scadenza to its instalment, then through prg_documento to the
// accounting document and its journal entry. Only structure is declared here; there are no seed
// rows. A key column that is renamed or retyped must be changed in the tables that repeat it.
extern const std::string_view kJobs;
// The lease end, num_scadenza, is int64 because seconds since 1970 pass the signed 32-bit limit of
// 2147483647 in January 2038. SY_STATO_ELAB has its own identity key, so one job can have several
// status records, one per phase. In flg_no_tab_par the page values add up: 1 + 2 = 3 hides both
// pages. A company heads its VAT group when cod_dichiar_iva equals its own cod_azienda. A layout
// row needs all four key parts, so the same field can have different defaults for another archive
// document or user query.
constexpr std::string_view kJobs = R"(
# A queued job: its state (Q queued, R running, P its work committed and its
# report still to print, D done, F failed), the frame's
# ProgID, the action word, the stored job (run options and system information
# as XML), the worker holding it and the end of its lease (seconds since
# 1970, 64-bit), the number of runs begun, the outcome and the time before which the
# job is not run (its schedule, in UTC; none: at once).
table SY_CODA_ELAB key prg_elab
  prg_elab:identity ind_stato cod_classe_elabora:text(80) num_azione cod_subvoce:text(40) cod_utente
  cod_worker:text(80) num_scadenza:int64 num_tentativi des_opzioni:memo des_infosystem:memo des_esito:memo
  dat_accodata dat_fine dat_pianificata
# The status records of the jobs: one per phase, with the two codes.
table SY_STATO_ELAB key prg_stato
  prg_stato:identity prg_elab dat_stato cod_utente cod_subvoce:text(40) cod_stato1:text(2) cod_stato2:text(2)
  num_azione des_stato:memo
# Deferred-VAT documents and their links from a collection or payment to the invoice it makes due.
table CG_DOCIVAT_DF key prg_dociva
  prg_dociva dat_doc des_num_doc sig_serie_doc ind_doc_bis num_protocollo ind_prot_bis ind_clifor cod_clifor
  val_totdoc prg_prinota cod_caucon
table CG_DOCIVAT_DF_COL key prg_dociva,prg_inc_pag
  prg_dociva prg_inc_pag prg_dociva_c val_totdoc_pag prg_net
# Accounting reasons (ind_gestione_iva "01" invoice or credit note, "02" collection or payment),
# the accounting documents of a journal entry, instalments and the payments that settle them.
table CO_CAUCON key cod_caucon
  cod_caucon des_caucon ind_gestione_iva:text(2)
table CO_DOCUMENTI_PN key prg_documento
  prg_documento prg_prinota
table CO_SCADENZE key prg_scadenza
  prg_scadenza prg_documento val_scadenza
table CO_PAGAMENTI key prg_pagamento
  prg_pagamento prg_scadenza prg_documento_pag val_pagamento
# Items and the rows of job orders, which the job-order balance check marks with its run key.
table MG_ARTICOLI key cod_art,prg_art
  cod_art prg_art des_articolo_var qta_scorta_min:dec(18,6) qta_scorta_max:dec(18,6)
table MG_COMMESSE_RIG key prg_riga
  prg_riga cod_comm cod_caumag cod_art prg_art qta_merce:dec(18,6) des_campo_libero1
# The companies of the installation, the companies each user may work on, and the
# application modules of each company (the multi-company runs read them). A
# company of a VAT group names the company that files the group's annual VAT
# return (cod_dichiar_iva, the head names itself); flg_sogg_esti marks a member
# whose selection follows its head, and flg_sogg_agg other than 0 a member the
# company list keeps out of sight.
table SY_AZIENDE key cod_azienda
  cod_azienda:text(10) des_azienda:text(80) cod_dichiar_iva:text(10) flg_sogg_esti flg_sogg_agg:int
table SY_UTEAZI key cod_utente,cod_azienda
  cod_utente cod_azienda:text(10)
table SY_MODULAZI key cod_azienda,cod_modulo
  cod_azienda:text(10) cod_modulo:text(20)
# The archive documents of a print/processing entry: whether each fits
# multiple output, and which parameter pages it hides (0 none, 1 "Stampa",
# 2 "Selezioni", 3 both).
table SY_DO_REPORT key cod_subvoce,prg_subvoce
  cod_subvoce:text(40) prg_subvoce des_docum_report:text(80) flg_output_multipli flg_no_tab_par:int
# The menu's options: per user (salva_impostazioni_stampe_elab) and general (modalita_testcase).
table SY_OPZIONI_UTENTE key cod_utente,cod_opzione
  cod_utente cod_opzione:text(40) des_valore:text(80)
table SY_OPZIONI_GENERALI key cod_opzione
  cod_opzione:text(40) des_valore:text(80)
# The users' layout of a print/processing entry, by archive document and user
# query: per field (its name without the control prefix, or a list control's
# whole name) the default, disabled, hidden; kind T text, C combo, K check,
# D date, L list (the default is then the list's query).
table SY_LAYOUT_STAMPE_ELAB key cod_subvoce,prg_subvoce,cdn_query,prg_riga
  cod_subvoce:text(40) prg_subvoce cdn_query prg_riga ind_layout cod_campo_alias:text(80) flg_disabilitato
  flg_invisibile des_valore_default:memo
)";

}  // namespace orv::schema::data
