// The toolbar wrapper cvActGest of a maintenance form: it drives the form's
// toolbar control. It adds the sub-item's related programs as tools of the
// band "tlbProgCorrelati" and fills the form's related-program table from the
// same rows, adds the macro tools while macros are on, offers the
// document-archive tools with their switch (raising archiviazioneSelezionata
// when the user flips it), and enables a tool by band. The wrapper keeps the
// transaction object it is given; it holds no reference to the form. The
// print/processing forms use it too, without the document archive.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/toolbar.h"

namespace orv::maintenance {

// The related programs of a sub-item: the related sub-item, its program, its
// caption, the key columns handed to it and whether it runs synchronously,
// then the menu row's start arguments. A start from the band narrows it to one
// related sub-item with " AND SY_SUBVOCE_CORR.cod_subvoce_corr = ?".
inline constexpr std::string_view kSqlProgrammiCorrelati =
    "SELECT SY_SUBVOCE_CORR.cod_subvoce_corr, SY_SUBVOCE.cod_userservice, SY_SUBVOCE.des_subvoce, "
    "SY_SUBVOCE_CORR.des_campi_chiave, SY_SUBVOCE_CORR.flg_sincrona, SY_SUBVOCE.cod_subvoce, "
    "SY_SUBVOCE.des_parametri_bs, SY_SUBVOCE.des_parametri_us, SY_SUBVOCE.ind_tipo_elab, SY_SUBVOCE.des_rpt, "
    "SY_SUBVOCE.des_parametri_rpt, SY_SUBVOCE.txt_where_rpt FROM SY_SUBVOCE "
    "INNER JOIN SY_SUBVOCE_CORR ON SY_SUBVOCE.cod_subvoce = SY_SUBVOCE_CORR.cod_subvoce_corr "
    "WHERE SY_SUBVOCE_CORR.cod_subvoce = ?";

inline constexpr std::string_view kBandaStandard = "tlbStandard";
inline constexpr std::string_view kBandaCorrelati = "tlbProgCorrelati";

// A query of the menu database with its values bound, in the transaction given.
Variant menuRows(Variant& transazione, std::string_view sql, const std::vector<Variant>& values);

class ToolbarWrapper {
public:
    // The toolbar it drives, the form's name, the transaction object it reads
    // the menu tables in, and what the form does when archiving is switched.
    ToolbarWrapper(forms::Toolbar& bar, std::string formName, Variant transazione, std::function<void(bool)> archiviazioneSelezionata);
    // A wrapper for a form without the document archive: it adds no archive tools.
    ToolbarWrapper(forms::Toolbar& bar, std::string formName, Variant transazione);

    std::string SubVoce, PercorsoBitmap;
    // The run options a print/processing form hands its toolbar wrapper at load; kept, not read.
    Variant ElabOpzioni = Variant::nothing();
    // The state manager, the container the toolbar stands in and its layout file ("" for none).
    void Configura(const Variant& stato, const Variant& contenitore, const std::string& layout);
    // The sub-item's related programs: one disabled tool each in the band, and
    // the table [column, row] (tool "Cor" + sub-item, ProgID, key columns,
    // caption, "1" for a synchronous one); Empty when there are none.
    void CaricaGestioniCorrelate(Variant& tabella);
    // The user queries of the sub-item's menu item offered to this user and
    // company (rows without a user or company are offered to all) into the
    // combo "mnuQueryDisponibili" of the standard band, in query order, each
    // with its query number; the default one, else the first, is chosen.
    // Gives the chosen query's number, 0 when there is none.
    int32_t CaricaQuery(const Variant& infoSystem);
    // The macro list, and in development mode the debugger and the macro editor.
    void AggiungiStrumentiVBA(Variant& transazione, const Variant& vbaSystem, const Variant& vbaGest, const Variant& infoSystem);
    // Shows the archive tools; choosing a document waits for the switch.
    void AggiungiStrumentiArchiviazione();
    // A tool of a band on or off, of any band for an empty band name; error 5
    // when there is no such tool.
    void enable(std::string_view tool, bool enabled, std::string_view band);
    // A tool of a band shown or hidden, by the same rule.
    void show(std::string_view tool, bool visible, std::string_view band);
    // A click the wrapper answers itself (the archive switch); false for the form's commands.
    bool handles(const Variant& tool);

    const Variant& stato() const noexcept { return stato_; }
    const Variant& contenitore() const noexcept { return contenitore_; }
    const std::string& layout() const noexcept { return layout_; }
    const std::string& formName() const noexcept { return formName_; }

private:
    // Sets one member of the tool in `band`, or of every tool of that name
    // for an empty band; error 5 when there is none.
    void setTool(std::string_view tool, std::string_view band, bool forms::Tool::*member, bool value);
    forms::Toolbar& bar_;
    std::string formName_, layout_;
    Variant tr_, stato_ = Variant::nothing(), contenitore_ = Variant::nothing();
    std::function<void(bool)> archiviazioneSelezionata_;
};

}  // namespace orv::maintenance
