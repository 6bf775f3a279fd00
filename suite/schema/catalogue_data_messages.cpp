// The message texts the components give, by the signed 32-bit number they pass
// (format as in catalogue_data.cpp).
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kMessages;
constexpr std::string_view kMessages = R"(
seed SY_MESSAGGI num_messaggio=-2147211924 des_messaggio="Attenzione! Esiste un prospect collegato."
seed SY_MESSAGGI num_messaggio=-2147216371 des_messaggio="Codice subvoce inesistente!"
)";

}  // namespace orv::schema::data
