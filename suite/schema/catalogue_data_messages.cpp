// The message texts the components give, by the signed 32-bit number they pass
// (format as in catalogue_data.cpp), in number order. Only numbers whose own
// wording is fixed are here: a number the callers show with a text of their
// own as its first default keeps that default, so it has no row.
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kMessages;
constexpr std::string_view kMessages = R"(
# 0x8004140D: the client application's menu launcher, a sub-item with no menu query for the user
seed SY_MESSAGGI num_messaggio=-2147216371 des_messaggio="Codice subvoce inesistente!"
# 0x80041DB4: the rights check, the user holds no right (forms append it when reading is refused)
seed SY_MESSAGGI num_messaggio=-2147213900 des_messaggio="Utente non abilitato alla lettura"
# 0x80041DB7-0x80041DBA: a correlation's Init, the user lacks the right the call needs (raised with the number alone)
seed SY_MESSAGGI num_messaggio=-2147213897 des_messaggio="Utente non abilitato all'inserimento"
seed SY_MESSAGGI num_messaggio=-2147213896 des_messaggio="Utente non abilitato alla cancellazione"
seed SY_MESSAGGI num_messaggio=-2147213895 des_messaggio="Utente non abilitato alla lettura"
seed SY_MESSAGGI num_messaggio=-2147213894 des_messaggio="Utente non abilitato alla modifica"
# 0x800420CD: the company-utilities job, nothing to link in the deferred-VAT run
seed SY_MESSAGGI num_messaggio=-2147213107 des_messaggio="Nessun dato da elaborare"
# 0x8004256C: the site table object, a site being deleted still has a linked CRM prospect
seed SY_MESSAGGI num_messaggio=-2147211924 des_messaggio="Attenzione! Esiste un prospect collegato."
)";

}  // namespace orv::schema::data
