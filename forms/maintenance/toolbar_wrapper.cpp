/*
 * Fills and switches the tools of a form's toolbar, partly from fixed tables and partly from rows
 * of the menu database. Both loaders, CaricaGestioniCorrelate and CaricaQuery, bind SubVoce and
 * read through menuRows in the stored transaction, so SubVoce has to be set first. The archive
 * tools go through three stages: the constructor with a callback adds them hidden,
 * AggiungiStrumentiArchiviazione shows them, and handles flips their switch and tells the form.
 * Changes by tool name go through setTool.
 */
#include "forms/maintenance/toolbar_wrapper.h"

#include "forms/common/late_binding.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

// The switch of archiving for the record shown: a tool with a check mark.
constexpr std::string_view kArchiviazione = "mnuArchiviazione";
constexpr std::string_view kSfoglia = "mnuDocumentaleSfoglia";

struct ToolRow {
    std::string_view name, caption;
};
constexpr ToolRow kArchiveTools[] = {
    {kArchiviazione, "Archiviazione"},  {kSfoglia, "Archivia documento"},
    {"mnuDocumentaleGest", "Allegati"}, {"mnuDocumentaleLink", "Apri documento"},
    {"mnuDownload", "Scarica"},         {"mnuDocumentaleInfo", "Info documentale"},
    {"mnuDocumentaleErrSosp", "Documenti in attesa"},
};
// The macro tools: the list always, the other two in development mode only.
constexpr ToolRow kMacroTools[] = {{"mnu_VBA_MACRO", "Macro"}, {"mnu_VBA_DEBUG", "Debug macro"}, {"mnuVBA_IDE", "Editor macro"}};

}  // namespace

Variant menuRows(Variant& transazione, std::string_view sql, const std::vector<Variant>& values) {
    Variant db(CreateObject("ORVMenuDB.clsMenuDB"));
    // The bounds are inclusive: three values give 0 to 2, in the order of the question marks in
    // the SQL.
    SafeArray p(0, static_cast<int32_t>(values.size()) - 1);
    for (size_t i = 0; i < values.size(); ++i) p.set(static_cast<int32_t>(i), values[i]);
    std::vector<Variant> args{byRef(transazione), Variant(std::string(sql)), Variant(std::move(p))};
    return call(db, "ApriRsSistema", args);
}

// The toolbar is held by reference, so it must outlive the wrapper.
ToolbarWrapper::ToolbarWrapper(Toolbar& bar, std::string formName, Variant transazione, std::function<void(bool)> archiviazioneSelezionata)
    : bar_(bar), formName_(std::move(formName)), tr_(std::move(transazione)), archiviazioneSelezionata_(std::move(archiviazioneSelezionata)) {
    // The archive's tools stand hidden until the sub-item's archive is offered.
    for (const ToolRow& t : kArchiveTools)
        bar_.addTool(std::string(kBandaStandard), std::string(t.name), ToolKind::Button, std::string(t.caption)).visible = false;
}

// The callback stays empty, which makes handles decline every click.
// AggiungiStrumentiArchiviazione looks up tools that this constructor does not add.
ToolbarWrapper::ToolbarWrapper(Toolbar& bar, std::string formName, Variant transazione)
    : bar_(bar), formName_(std::move(formName)), tr_(std::move(transazione)) {}

void ToolbarWrapper::Configura(const Variant& stato, const Variant& contenitore, const std::string& layout) {
    stato_ = stato.deref();
    contenitore_ = contenitore.deref();
    layout_ = layout;
}

void ToolbarWrapper::CaricaGestioniCorrelate(Variant& tabella) {
    auto rs = menuRows(tr_, kSqlProgrammiCorrelati, {Variant(SubVoce)}).asObject<ado::Recordset>();
    struct Row {
        std::string tool, progId, chiavi, caption, sincrona;
    };
    // Rows are gathered first because the table's size must be known before it is created.
    std::vector<Row> rows;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        auto field = [&](const char* name) { return vb::textOf(rs->Fields(Variant(name)).Value()); };
        // A related sub-item "12" becomes the tool "Cor12". Any flag other than "1" is stored as
        // "0", so readers of the table meet just two values.
        rows.push_back({"Cor" + field("cod_subvoce_corr"), field("cod_userservice"), field("des_campi_chiave"), field("des_subvoce"),
                        field("flg_sincrona") == "1" ? "1" : "0"});
    }
    if (rows.empty()) {
        // Assigning through deref clears the caller's own variable, so a table from an earlier
        // load does not linger.
        tabella.deref() = Variant();
        return;
    }
    SafeArray t({{0, 5}, {0, static_cast<int32_t>(rows.size())}});
    for (size_t r = 0; r < rows.size(); ++r) {
        const int32_t row = static_cast<int32_t>(r);
        const Row& x = rows[r];
        int32_t column = 0;
        // The order of this list fixes the columns, 0 for the tool to 4 for the synchronous flag;
        // the second related program's ProgID lands at [1, 1].
        for (const std::string* value : {&x.tool, &x.progId, &x.chiavi, &x.caption, &x.sincrona}) t.set(column++, row, Variant(*value));
        // A related program needs a record on show: the record display enables it.
        bar_.addTool(std::string(kBandaCorrelati), rows[r].tool, ToolKind::Button, rows[r].caption).enabled = false;
    }
    tabella.deref() = Variant(std::move(t));
}

int32_t ToolbarWrapper::CaricaQuery(const Variant& infoSystem) {
    Tool& combo = bar_.tool(kBandaStandard, "mnuQueryDisponibili");
    combo.list.clear();
    // With no rows the method returns early, and this leaves the combo without a selection.
    combo.listIndex = -1;
    const Variant utente = optional(infoSystem, "CodUtente", Variant("")), azienda = optional(infoSystem, "CodAzienda", Variant(""));
    auto rs = menuRows(tr_,
                       "SELECT SY_QUERY_UTEAZI.cdn_query, SY_QUERY_UTEAZI.des_queryute, SY_QUERY_UTEAZI.flg_default "
                       "FROM SY_QUERY_UTEAZI INNER JOIN SY_SUBVOCE ON SY_QUERY_UTEAZI.cod_voce = SY_SUBVOCE.cod_voce "
                       "WHERE SY_SUBVOCE.cod_subvoce = ? AND (SY_QUERY_UTEAZI.cod_utente IS NULL OR SY_QUERY_UTEAZI.cod_utente = '' "
                       "OR SY_QUERY_UTEAZI.cod_utente = ?) AND (SY_QUERY_UTEAZI.cod_azienda IS NULL OR SY_QUERY_UTEAZI.cod_azienda = '' "
                       "OR SY_QUERY_UTEAZI.cod_azienda = ?) ORDER BY SY_QUERY_UTEAZI.cdn_query",
                       {Variant(SubVoce), Variant(vb::textOf(utente)), Variant(vb::textOf(azienda))})
                  .asObject<ado::Recordset>();
    int32_t chosen = -1;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const Variant cdn = rs->Fields(Variant("cdn_query")).Value();
        // A query without a number could not be converted by CLng. Skipping it before the default
        // test also keeps chosen in step with the list positions.
        if (cdn.isNull()) continue;
        // The list size before the push is the index this row will get, and the first default
        // wins. For queries 10, 20 and 30 with 20 and 30 flagged, chosen is 1 and the method
        // returns 20.
        if (chosen < 0 && vb::textOf(rs->Fields(Variant("flg_default")).Value()) == "1") chosen = static_cast<int32_t>(combo.list.size());
        combo.list.push_back({vb::textOf(rs->Fields(Variant("des_queryute")).Value()), CLng(cdn)});
    }
    if (combo.list.empty()) return 0;
    if (chosen < 0) chosen = 0;
    combo.listIndex = chosen;
    return combo.list[static_cast<size_t>(chosen)].itemData;
}

void ToolbarWrapper::AggiungiStrumentiVBA(Variant& transazione, const Variant& vbaSystem, const Variant&, const Variant&) {
    // Replaces the transaction given at construction, so later menu queries run in this one.
    tr_ = transazione.deref();
    const bool ide = CBool(optional(vbaSystem, "ModalitaIDE", Variant(false)));
    for (const ToolRow& t : kMacroTools) {
        // The first entry of kMacroTools is the one added in every mode, so its position matters.
        // A missing ModalitaIDE counts as false.
        if (t.name != kMacroTools[0].name && !ide) continue;
        bar_.addTool(std::string(kBandaStandard), std::string(t.name), ToolKind::Button, std::string(t.caption));
    }
}

void ToolbarWrapper::AggiungiStrumentiArchiviazione() {
    // Reaches every archive tool by name, so they must already be in the standard band.
    for (const ToolRow& t : kArchiveTools) bar_.tool(kBandaStandard, t.name).visible = true;
    bar_.tool(kBandaStandard, kSfoglia).enabled = false;  // until archiving is switched on
}

void ToolbarWrapper::enable(std::string_view tool, bool enabled, std::string_view band) {
    setTool(tool, band, &Tool::enabled, enabled);
}

void ToolbarWrapper::show(std::string_view tool, bool visible, std::string_view band) {
    setTool(tool, band, &Tool::visible, visible);
}

// The member pointer lets enable and show share one lookup: the same call sets either
// Tool::enabled or Tool::visible.
void ToolbarWrapper::setTool(std::string_view tool, std::string_view band, bool Tool::*member, bool value) {
    if (!band.empty()) {
        bar_.tool(band, tool).*member = value;
        return;
    }
    // No band: the tool wherever it stands, in every band that has it.
    bool found = false;
    // The scan does not stop at the first match, so copies of a tool in two bands stay in the same
    // state.
    for (const Toolbar::Band& b : bar_.bands())
        for (const Ref<Tool>& t : b.tools)
            if (t->name == tool) {
                (*t).*member = value;
                found = true;
            }
    // Raised after all bands were searched, so a misspelt name fails here rather than being
    // ignored.
    if (!found) throw vbError(vberr::InvalidCall, "nessuno strumento \"" + std::string(tool) + "\" in " + bar_.name());
}

bool ToolbarWrapper::handles(const Variant& tool) {
    if (!archiviazioneSelezionata_) return false;
    if (CStr(getProperty(tool, "Name")) != kArchiviazione) return false;
    // The new state is the opposite of the current check mark: an unchecked tool gives true.
    const bool on = !CBool(getProperty(tool, "Checked"));
    letProperty(tool, "Checked", Variant(on));
    // The check mark is already updated when the form is called, so the callback can read the new
    // state from the tool as well as from its argument.
    archiviazioneSelezionata_(on);
    return true;
}

}  // namespace orv::maintenance
