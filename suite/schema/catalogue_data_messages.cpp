// The message texts the components give, by the signed 32-bit number they pass
// (format as in catalogue_data.cpp), in number order: every number the
// components raise or show a person. A number whose every caller gives a text of its
// own (0x80042296, which the income transfer and the correlations each word
// for the case; 0x80042319, which the deferred-VAT links carry as a text
// beside their own) keeps that text and has no row; so do the database's and the
// platform's numbers (0x80040000 to 0x800401FF, 0x80040E00 to 0x80040EFF),
// which carry the engine's own description. A text's "%1", "%2" take the
// texts the form passes with the number; texts with no mark follow it.
#include <string_view>

namespace orv::schema::data {

// Supplies the message texts as seed rows of SY_MESSAGGI, one per number, so that a component can
// pass a number and the wording stays in the catalogue. The number is the signed 32-bit reading of
// the hexadecimal code in the comment above the row: the unsigned value less 4294967296. For
// example, 0x800407D6 is 2147747798 unsigned, which gives -2147219498. Ascending hexadecimal order
// is also ascending signed order, so a new row goes where either form places it. Where one comment
// covers a range of codes, the rows below it follow that range in order.
extern const std::string_view kMessages;
// Marks are numbered, not positional: "Il valore '%2' del campo %1" shows the second text before
// the first, so rewording may move a mark but must not renumber it. A text ending in a colon, such
// as "Voce di menu non trovata:", leaves room for what follows it. The row for 0x80041412 is just
// "%1", so its whole wording comes from the form. Texts are not unique: 0x80041DB4 and 0x80041DB9
// both read "Utente non abilitato alla lettura", so only the number tells them apart. Quoting
// inside a text uses apostrophes, because double quotes delimit the value.
constexpr std::string_view kMessages = R"(
# 0x800407D6: the maintenance forms, a save that met a record another user changed since it was read (a question)
seed SY_MESSAGGI num_messaggio=-2147219498 des_messaggio="Il record e' stato modificato da un altro utente: rileggerlo?"
# 0x800407DC: a subject created automatically (from a CRM prospect, or for a new customer) under a code already in use
seed SY_MESSAGGI num_messaggio=-2147219492 des_messaggio="Codice anagrafica già utilizzato"
# 0x8004138E: the code decoding, a VAT code that CA_IVA lacks
seed SY_MESSAGGI num_messaggio=-2147216498 des_messaggio="%1: codice IVA inesistente"
# 0x80041390: the code decoding, a San Marino goods type that does not exist
seed SY_MESSAGGI num_messaggio=-2147216496 des_messaggio="%1: tipo merce inesistente"
# 0x80041391: the customer/supplier decoding, a code that is obsolete at the reference date
seed SY_MESSAGGI num_messaggio=-2147216495 des_messaggio="Codice cliente/fornitore obsoleto"
# 0x80041397: a maintenance program started from a band with an empty key value (shown with no texts)
seed SY_MESSAGGI num_messaggio=-2147216489 des_messaggio="Valore della chiave non indicato: il programma non viene aperto"
# 0x8004139C: a job's required control missing from its controls bag (the control's label is the source)
seed SY_MESSAGGI num_messaggio=-2147216484 des_messaggio="Valore obbligatorio dell'elaborazione mancante"
# 0x800413B9: a related program whose modules are not active for the company
seed SY_MESSAGGI num_messaggio=-2147216455 des_messaggio="Moduli necessari non attivi"
# 0x800413BA: a menu entry or a lookup that the menu tables lack (the table and key follow)
seed SY_MESSAGGI num_messaggio=-2147216454 des_messaggio="Voce di menu non trovata:"
# 0x800413D5: the maintenance forms, a record that is not there
seed SY_MESSAGGI num_messaggio=-2147216427 des_messaggio="Record non trovato"
# 0x800413FD: a related program whose class is no program of the menu (its ProgID follows)
seed SY_MESSAGGI num_messaggio=-2147216387 des_messaggio="Il componente non e' un programma del menu:"
# 0x8004140D: the client application's menu launcher, a sub-item with no menu query for the user
seed SY_MESSAGGI num_messaggio=-2147216371 des_messaggio="Codice subvoce inesistente!"
# 0x80041412: the VAT-code form, the plafond warning after a change of the declaration-of-intent flag
seed SY_MESSAGGI num_messaggio=-2147216366 des_messaggio="%1"
# 0x80041420: the maintenance forms, a print with no report
seed SY_MESSAGGI num_messaggio=-2147216352 des_messaggio="Nessun report associato"
# 0x80041426: the maintenance forms, leaving a changed stored record (a question)
seed SY_MESSAGGI num_messaggio=-2147216346 des_messaggio="Salvare le modifiche?"
# 0x8004142A: the print/processing forms, parameters the parameter or selection grid refuses (the grid's text follows)
seed SY_MESSAGGI num_messaggio=-2147216342 des_messaggio="Parametri non validi:"
# 0x8004142B: the maintenance forms, restoring a changed stored record (a question)
seed SY_MESSAGGI num_messaggio=-2147216341 des_messaggio="Annullare le modifiche?"
# 0x8004142D: the maintenance forms, leaving a changed new record (a question)
seed SY_MESSAGGI num_messaggio=-2147216339 des_messaggio="Salvare il nuovo record?"
# 0x8004142E: the print/processing forms, selections the selection grid refuses (the grid's text follows)
seed SY_MESSAGGI num_messaggio=-2147216338 des_messaggio="Selezioni non valide:"
# 0x8004142F: the maintenance forms, restoring a changed new record (a question)
seed SY_MESSAGGI num_messaggio=-2147216337 des_messaggio="Annullare le modifiche al nuovo record?"
# 0x80041434: the maintenance forms, the query command of a menu entry without a query
seed SY_MESSAGGI num_messaggio=-2147216332 des_messaggio="Query non disponibile per questa voce di menu"
# 0x80041439: a maintenance program whose start a macro cancelled
seed SY_MESSAGGI num_messaggio=-2147216327 des_messaggio="Apertura del programma annullata"
# 0x80041441: the print/processing forms, a run on the mirror server (a question; the server's name is %1)
seed SY_MESSAGGI num_messaggio=-2147216319 des_messaggio="Eseguire l'elaborazione sul server mirror %1?"
# 0x80041444: the maintenance forms, closing on a changed new record (a question)
seed SY_MESSAGGI num_messaggio=-2147216316 des_messaggio="Salvare il nuovo record prima di chiudere?"
# 0x80041445: the maintenance forms, closing on a changed stored record (a question)
seed SY_MESSAGGI num_messaggio=-2147216315 des_messaggio="Salvare le modifiche prima di chiudere?"
# 0x80041453: a maintenance program whose macro project cannot be attached
seed SY_MESSAGGI num_messaggio=-2147216301 des_messaggio="Collegamento del progetto macro non riuscito"
# 0x80041BD5: the maintenance forms, a delete (a question)
seed SY_MESSAGGI num_messaggio=-2147214379 des_messaggio="Confermi la cancellazione?"
# 0x80041C28: a job's required parameters missing from its parameter bag (the job's class is the source)
seed SY_MESSAGGI num_messaggio=-2147214296 des_messaggio="Parametri obbligatori dell'elaborazione mancanti"
# 0x80041D4C: the print/processing forms, a run handed to the background job server (shown with no texts)
seed SY_MESSAGGI num_messaggio=-2147214004 des_messaggio="Elaborazione accodata: verrà eseguita dal server delle elaborazioni differite"
# 0x80041D56: the print/processing forms, a launch with no company to run for: none ticked, or a session without a company
seed SY_MESSAGGI num_messaggio=-2147213994 des_messaggio="Nessuna azienda selezionata per l'elaborazione"
# 0x80041D62: the print/processing forms, "Ultime impostazioni" before any print
seed SY_MESSAGGI num_messaggio=-2147213982 des_messaggio="Nessuna stampa eseguita"
# 0x80041D64: the print/processing forms, a company range whose first code follows its last
seed SY_MESSAGGI num_messaggio=-2147213980 des_messaggio="Il codice iniziale dell'intervallo di aziende segue quello finale"
# 0x80041D69: the print/processing forms, closing the window while a run is in progress
seed SY_MESSAGGI num_messaggio=-2147213975 des_messaggio="Elaborazione in corso: la finestra non puo' essere chiusa"
# 0x80041DB0: the maintenance forms, a record's XML file that cannot be written or read
seed SY_MESSAGGI num_messaggio=-2147213904 des_messaggio="Errore nel file XML"
# 0x80041DB1: the maintenance forms, a record's XML file of another component
seed SY_MESSAGGI num_messaggio=-2147213903 des_messaggio="Il file appartiene a un altro componente"
# 0x80041DB4: the rights check, the user holds no right (forms append it when reading is refused)
seed SY_MESSAGGI num_messaggio=-2147213900 des_messaggio="Utente non abilitato alla lettura"
# 0x80041DB5-0x80041DB6: a print/processing launch, the user lacks the report or the batch right (shown with no texts)
seed SY_MESSAGGI num_messaggio=-2147213899 des_messaggio="Utente non abilitato alla stampa"
seed SY_MESSAGGI num_messaggio=-2147213898 des_messaggio="Utente non abilitato all'elaborazione"
# 0x80041DB7-0x80041DBA: a correlation's Init, the user lacks the right the call needs (raised with the number alone)
seed SY_MESSAGGI num_messaggio=-2147213897 des_messaggio="Utente non abilitato all'inserimento"
seed SY_MESSAGGI num_messaggio=-2147213896 des_messaggio="Utente non abilitato alla cancellazione"
seed SY_MESSAGGI num_messaggio=-2147213895 des_messaggio="Utente non abilitato alla lettura"
seed SY_MESSAGGI num_messaggio=-2147213894 des_messaggio="Utente non abilitato alla modifica"
# 0x80041DC0: the VAT-code form, a finding whose refusal also empties the field
seed SY_MESSAGGI num_messaggio=-2147213888 des_messaggio="Valore non ammesso: il campo viene svuotato"
# 0x80041DCD: a multi-company program while the multi-company module is off
seed SY_MESSAGGI num_messaggio=-2147213875 des_messaggio="Gestione multiaziendale non attiva: il programma non puo' essere aperto"
# 0x80041F40: the background job server stand-in, a run that cannot be queued (its own text follows)
seed SY_MESSAGGI num_messaggio=-2147213504 des_messaggio="Elaborazione non accodata"
# 0x80041FFE: the income transfer, a year that does not follow another (the two fields are %1 and %2)
seed SY_MESSAGGI num_messaggio=-2147213314 des_messaggio="%1 deve essere successivo al %2"
# 0x80042001: the second save phase of the maintenance forms, a record the business save did not write (its own text follows)
seed SY_MESSAGGI num_messaggio=-2147213311 des_messaggio="Il record non e' stato scritto"
# 0x80042039: the VAT-code form, a referenced VAT code equal to the record's own
seed SY_MESSAGGI num_messaggio=-2147213255 des_messaggio="%1 non può essere uguale al %2"
# 0x80042087: the VAT-code form, a ventilation code with a non-deductible percentage
seed SY_MESSAGGI num_messaggio=-2147213177 des_messaggio="Il codice IVA di ventilazione deve avere percentuale di indetraibilità pari a 0"
# 0x80042088: the VAT-code form, a ventilation code equal to the record's own
seed SY_MESSAGGI num_messaggio=-2147213176 des_messaggio="Il codice IVA di ventilazione non può essere uguale al codice IVA"
# 0x800420BB: the VAT-code form, a deductible code with a non-deductible percentage
seed SY_MESSAGGI num_messaggio=-2147213125 des_messaggio="Il codice IVA detraibile deve avere percentuale di indetraibilità pari a 0"
# 0x800420CD: the company-utilities job, nothing to link in the deferred-VAT run
seed SY_MESSAGGI num_messaggio=-2147213107 des_messaggio="Nessun dato da elaborare"
# 0x80042101: the VAT-code form, a reverse-charge code with a non-zero rate
seed SY_MESSAGGI num_messaggio=-2147213055 des_messaggio="%1: il codice IVA deve avere aliquota pari a 0"
# 0x8004214F: a customer created from a subject or a CRM prospect, the template customer not named
seed SY_MESSAGGI num_messaggio=-2147212977 des_messaggio="Cliente di default non indicato"
# 0x80042349: the subject table object, an automatic subject code that does not fit its column
seed SY_MESSAGGI num_messaggio=-2147212471 des_messaggio="Il codice automatico dell'anagrafica supera la lunghezza del campo"
# 0x80042369: the print/processing forms, a launch for a company that is not eligible (the company and what to check)
seed SY_MESSAGGI num_messaggio=-2147212439 des_messaggio="L'azienda %1 non puo' essere elaborata: %2"
# 0x80042370: the company range of a multi-company form, a code that names no company of the user (the code and the user)
seed SY_MESSAGGI num_messaggio=-2147212432 des_messaggio="Il codice %1 non e' tra le aziende dell'utente %2"
# 0x800423C3: the income transfer, a tax period that is not valid
seed SY_MESSAGGI num_messaggio=-2147212349 des_messaggio="Periodo di imposta non valido"
# 0x8004242A: the VAT giro form, a company of the user without the general ledger (the user and the ledgers it needs)
seed SY_MESSAGGI num_messaggio=-2147212246 des_messaggio="L'azienda dell'utente %1 non tiene la contabilita' richiesta: %2"
# 0x800424F0: the income transfer, a run with the Modello 770 ticked (a question)
seed SY_MESSAGGI num_messaggio=-2147212048 des_messaggio="Confermi il trasferimento dei dati al Modello 770?"
# 0x8004256C: the site table object, a site being deleted still has a linked CRM prospect
seed SY_MESSAGGI num_messaggio=-2147211924 des_messaggio="Attenzione! Esiste un prospect collegato."
# 0x80042A01-0x80042A04: the print/processing forms, saved job settings that are not applied (the file and why follow)
seed SY_MESSAGGI num_messaggio=-2147210751 des_messaggio="Impostazioni salvate non leggibili:"
seed SY_MESSAGGI num_messaggio=-2147210750 des_messaggio="Impostazioni salvate troppo grandi:"
seed SY_MESSAGGI num_messaggio=-2147210749 des_messaggio="Impostazioni salvate danneggiate:"
seed SY_MESSAGGI num_messaggio=-2147210748 des_messaggio="Impostazioni salvate di un altro utente:"
# 0x8004FA04-0x8004FA06: the VAT-code validation, a value its column cannot take (the field's name first)
seed SY_MESSAGGI num_messaggio=-2147157500 des_messaggio="%1: il valore non e' un numero. Indicare un numero, ad esempio 22 oppure 22,5"
seed SY_MESSAGGI num_messaggio=-2147157499 des_messaggio="%1: valore fuori dall'intervallo ammesso. Indicare un valore minore: una percentuale va da -100 a 100"
seed SY_MESSAGGI num_messaggio=-2147157498 des_messaggio="%1: data non valida. Indicare una data nella forma gg/mm/aaaa"
# 0x8004FA10-0x8004FA18: a value or a row refused on its way in (an XML document's value the column
# cannot take, a batch write's amount or text that does not fit, a key already taken); the error keeps
# its own number and takes this text: the column first, then the value, the width or the type
seed SY_MESSAGGI num_messaggio=-2147157488 des_messaggio="Il valore del campo %1 supera la lunghezza massima di %2 caratteri"
seed SY_MESSAGGI num_messaggio=-2147157487 des_messaggio="Il valore '%2' del campo %1 non è una data nella forma AAAA-MM-GG HH:MM:SS"
seed SY_MESSAGGI num_messaggio=-2147157486 des_messaggio="Il valore '%2' del campo %1 non è un numero"
seed SY_MESSAGGI num_messaggio=-2147157485 des_messaggio="Il valore '%2' del campo %1 non è un numero intero"
seed SY_MESSAGGI num_messaggio=-2147157484 des_messaggio="Il valore '%2' del campo %1 è fuori dall'intervallo ammesso"
seed SY_MESSAGGI num_messaggio=-2147157483 des_messaggio="Il valore '%2' del campo %1 non è un valore logico: true o false"
seed SY_MESSAGGI num_messaggio=-2147157482 des_messaggio="Il valore %2 del campo %1 non rientra nel tipo %3: al massimo %4 cifre prima della virgola"
seed SY_MESSAGGI num_messaggio=-2147157481 des_messaggio="Il valore %2 del campo %1 non è un numero finito, come richiede il tipo %3"
seed SY_MESSAGGI num_messaggio=-2147157480 des_messaggio="Chiave duplicata: la tabella %1 ha già una riga con %2"
)";

}  // namespace orv::schema::data
