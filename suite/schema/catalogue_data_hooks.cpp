// The catalogue's tables of the plug-in manager and the workflow-event manager
// (format as in catalogue_data.cpp).
#include <string_view>

namespace orv::schema::data {

// Supplies the tables that tie plug-ins to classes and workflow events to records or menu
// sub-items, plus the log of events raised. It declares structure only and seeds no rows.
extern const std::string_view kHooks;
// The state numbers in num_stati are separate bits, so they add up: 3 means new or modified, 6
// modified or deleted in a save. SY_EVENTI_SOLLEVATI has its own identity key, so one cod_evento
// can be logged many times, and each row carries its own description, class and sub-item beside
// the code.
constexpr std::string_view kHooks = R"(
# The plug-ins of a correlation class (its ProgID), created by ProgID in prg_plugin order.
table SY_PLUGIN key cod_classe,prg_plugin
  cod_classe:text(80) prg_plugin cod_plugin:text(80)
# Workflow events: a record event names a class and the states that raise it
# (num_stati: 1 new, 2 modified, 4 deleted in a save, 8 a delete); a processing
# event names a menu sub-item and its event name.
table SY_EVENTI key cod_evento
  cod_evento:text(40) des_evento:text(80) cod_classe:text(80) cod_subvoce:text(40) num_stati
# Every event raised, with the reference text of its record or sub-item.
table SY_EVENTI_SOLLEVATI key prg_evento
  prg_evento:identity dat_evento cod_utente cod_evento:text(40) des_evento:text(80) cod_classe:text(80)
  cod_subvoce:text(40) des_riferimento:memo des_entita_info:memo
)";

}  // namespace orv::schema::data
