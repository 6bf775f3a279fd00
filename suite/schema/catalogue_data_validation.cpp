// The catalogue's tables of the validation objects (format as in catalogue_data.cpp):
// the rule table that installations and tests extend, and the texts of the
// validators' own messages.
#include <string_view>

namespace orv::schema::data {

extern const std::string_view kValidation;
constexpr std::string_view kValidation = R"(
# One row per rule: a row of cod_tabella that matches des_condizione (a criteria
# text as a recordset filter takes it) is refused with message num_messaggio,
# naming cod_campo; with flg_warning "1" it is reported as a warning instead.
table SY_REGOLE_VALIDAZIONE key prg_regola
  prg_regola:identity cod_tabella:text(40) cod_campo:text(40) des_condizione num_messaggio flg_warning

seed SY_MESSAGGI num_messaggio=-2147157503 des_messaggio="Campo chiave non valorizzato"
seed SY_MESSAGGI num_messaggio=-2147157502 des_messaggio="Valore troppo lungo per il campo"
seed SY_MESSAGGI num_messaggio=-2147157501 des_messaggio="Valore non ammesso: il campo vale '0' oppure '1'"
)";

}  // namespace orv::schema::data
