// The message texts the components give, by the signed 32-bit number they pass
// (format as in catalogue_data.cpp), in number order. Only numbers whose own
// wording is fixed are here: a number the callers show with a text of their
// own as its first default keeps that default, so it has no row.
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kMessages;
constexpr std::string_view kMessages = R"(
# 0x800407DC: a subject created automatically (from a CRM prospect, or for a new customer) under a code already in use
seed SY_MESSAGGI num_messaggio=-2147219492 des_messaggio="Codice anagrafica già utilizzato"
# 0x8004140D: the client application's menu launcher, a sub-item with no menu query for the user
seed SY_MESSAGGI num_messaggio=-2147216371 des_messaggio="Codice subvoce inesistente!"
# 0x80041D4C: the print/processing forms, a run handed to the background job server (shown with no texts)
seed SY_MESSAGGI num_messaggio=-2147214004 des_messaggio="Elaborazione accodata: verrà eseguita dal server delle elaborazioni differite"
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
# 0x8004138E: the code decoding, a VAT code that CA_IVA lacks
seed SY_MESSAGGI num_messaggio=-2147216498 des_messaggio="%1: codice IVA inesistente"
# 0x80041390: the code decoding, a San Marino goods type that does not exist
seed SY_MESSAGGI num_messaggio=-2147216496 des_messaggio="%1: tipo merce inesistente"
# 0x80041391: the customer/supplier decoding, a code that is obsolete at the reference date
seed SY_MESSAGGI num_messaggio=-2147216495 des_messaggio="Codice cliente/fornitore obsoleto"
# 0x80041412: the VAT-code form, the plafond warning after a change of the declaration-of-intent flag
seed SY_MESSAGGI num_messaggio=-2147216366 des_messaggio="%1"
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
# 0x80042349: the subject table object, an automatic subject code that does not fit its column
seed SY_MESSAGGI num_messaggio=-2147212471 des_messaggio="Il codice automatico dell'anagrafica supera la lunghezza del campo"
# 0x8004256C: the site table object, a site being deleted still has a linked CRM prospect
seed SY_MESSAGGI num_messaggio=-2147211924 des_messaggio="Attenzione! Esiste un prospect collegato."
# 0x80042A01-0x80042A04: the print/processing forms, saved job settings that are not applied (the file and why follow)
seed SY_MESSAGGI num_messaggio=-2147210751 des_messaggio="Impostazioni salvate non leggibili:"
seed SY_MESSAGGI num_messaggio=-2147210750 des_messaggio="Impostazioni salvate troppo grandi:"
seed SY_MESSAGGI num_messaggio=-2147210749 des_messaggio="Impostazioni salvate danneggiate:"
seed SY_MESSAGGI num_messaggio=-2147210748 des_messaggio="Impostazioni salvate di un altro utente:"
# 0x8004FA04-0x8004FA06: the VAT-code validation, a value its column cannot take (the field's name first)
seed SY_MESSAGGI num_messaggio=-2147157500 des_messaggio="%1: il valore non e' un numero"
seed SY_MESSAGGI num_messaggio=-2147157499 des_messaggio="%1: valore fuori dall'intervallo ammesso"
seed SY_MESSAGGI num_messaggio=-2147157498 des_messaggio="%1: data non valida"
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
