// Stand-ins of the suite's grid and list controls that the print/processing
// forms place on their pages: the report-parameter grid usrGrigliaParametri,
// the selection grid usrGrigliaSelezioni, the selection list ORVSelezione and
// the detail grid clsGridDettWeb. Each is a control of the form model
// (found by name, reporting its class name) that keeps only what the forms
// hand it and read back; late-bound callers reach the same members by name
// beside the members every control answers. Built as a static library that
// the forms and their tests link.
// What the forms hand the grids and ask of them:
// - the parameter grid loads the report parameters of a user query from the
//   values its sub-item's report lists for each formula (SY_METAREPORT), keeps
//   the values the user set, and answers the formulas and report parameters
//   of a run; a value outside a formula's listed values fails its validation;
// - the selection grid starts from the WHERE part of the user query's
//   definition and adds the user's selection rows, each checked (a plain
//   column name, an operator of a fixed set) and its operands written as
//   quoted literals, so that what the user types never becomes SQL; an
//   operand is read by its column's kind in the catalogue, as typed in the
//   session's locale: a number ("1.234,5") or a date ("31/01/2026") goes in
//   the fixed form ('1234.5', '2026-01-31 00:00:00'), anything else as typed,
//   and an operand that is not of its column's kind fails the validation;
//   the parameter grid takes a value typed as a number ("0,5") as the listed
//   number it names ("0.5");
// - the detail grid shows one recordset (its data source, or else a second
//   recordset the form hands it), takes the form's session values,
//   adds, inserts and deletes rows and records the calls that open windows
//   (the find box, the layout commands) for callers to read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/forms/control.h"

namespace orv::grids {

// A control with members of its own: a name is looked up there first, then
// among the members every control has.
class GridControl : public forms::Control {
public:
    using forms::Control::Control;
    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;

protected:
    virtual const ClassInfo& own() const = 0;
};

// Report parameters (name, value) in the order they were first set.
// The values a formula may take, with their descriptions (empty: any value).
struct ValoriFormula {
    std::string formula;
    std::vector<std::string> valori, descrizioni;
};

class usrGrigliaParametri final : public GridControl {
public:
    explicit usrGrigliaParametri(std::string name) : GridControl("usrGrigliaParametri", std::move(name)) {}
    std::vector<std::pair<std::string, std::string>> parametri;
    std::vector<ValoriFormula> elenchi;   // the listed values of the loaded parameters
    Variant libraries = Variant::nothing();
    int32_t codQuery = 0, modo = 0, codMetaQuery = 0;  // what ImpostaQuery handed the grid
    // Sets the value of the parameter `formula`, adding it when the grid lacks it.
    void ModificaValoreXArray(const std::string& formula, const std::string& valore);
    // The parameters as an array of (name, value) arrays.
    Variant Parametri() const;
    // The report parameters of the user query: one per formula that its sub-item's
    // report lists, in formula order; a value the user set stays, a new parameter
    // takes the first listed value. Answers whether there are any.
    bool CaricaParametriReport(int32_t codQuery);
    // The same load with every parameter back at its first listed value.
    bool RicaricaParametriReport(int32_t codQuery);
    // False with a text naming the parameter when a value is not among its listed values.
    bool ValidaParametri(std::string& testo) const;
    // The report formulas (ORVStampeWeb.clsFormula), one per parameter.
    Variant Formule() const;
    // The report parameters (name, value, description) and the (name, value) list.
    void CaricaParametri(Variant& parametri, Variant& lista) const;
    void Termina();

protected:
    const ClassInfo& own() const override;
};

// One selection row: logical operator, open brackets, column, negation,
// comparison, operands, closed brackets, compound operator.
using RigaSelezione = std::array<std::string, 8>;
inline constexpr std::array<const char*, 8> kAttributiSelezione{
    "OPERATORE_LOGICO",    "PARENTESI_APERTE", "CAMPO_DATABASE",   "OPERATORE_NEGAZIONE",
    "OPERATORE_CONFRONTO", "OPERANDI",         "PARENTESI_CHIUSE", "OPERATORE_COMPOSTO"};

class usrGrigliaSelezioni final : public GridControl {
public:
    explicit usrGrigliaSelezioni(std::string name) : GridControl("usrGrigliaSelezioni", std::move(name)) {}
    std::vector<RigaSelezione> righe;
    Variant libraries = Variant::nothing();
    int32_t codQuery = 0;
    std::string where, orderBy;  // the WHERE part of the query's definition; the order of the rows
    int16_t sezionetab = 0;       // the page of the tab control that holds the grid
    std::string tabproprietario;  // and that tab control's name
    // Appends a row given as an array of eight texts (indices 0 to 7); 5 otherwise.
    void ModificaValoreXArray(const Variant& riga);
    Variant Righe() const;  // an array of eight-text arrays
    // The query has selections: its definition has a WHERE part, or the user added rows.
    bool EsistonoSelezioni() const { return !where.empty() || !righe.empty(); }
    // The rows' shape: a plain column, a known comparison, AND/OR, NOT, brackets only.
    bool ValidaSelezioni(std::string& testo) const;
    // The rows' operands: present, two for BETWEEN, and the brackets balanced.
    bool ValidaOperandi(std::string& testo) const;
    // The query's WHERE part and the rows' condition, each in parentheses, joined by AND.
    // Raises 5 on rows that do not validate.
    std::string WhereSelezioni() const;
    void Termina();

protected:
    const ClassInfo& own() const override;
};

// A list element: code, description, selected, position.
struct ElementoLista {
    std::string codice, descrizione;
    bool selezionato = false;
    int32_t posizione = 0;
};

class ORVSelezione final : public GridControl {
public:
    explicit ORVSelezione(std::string name) : GridControl("ORVSelezione", std::move(name)) {}
    std::vector<ElementoLista> elementi;
    int32_t MaxNumElementiSel = 0;
    // Takes an array of elements, each an array (code, description, selected, position); 5 for another shape.
    void Inizializza(const Variant& elementi);
    Variant Elementi() const;

protected:
    const ClassInfo& own() const override;
};

// The detail grid shows one recordset (its data source); the walk flag and
// the emptied flag are kept for the form, which sets them.
// The session values a detail grid is given by its form: what Inizializza
// takes (component, sub-item, status bar, currency data, libraries, rights),
// then what ImpostaSessione takes, in its order: the company setting of the
// system information, three application-parameter values and two of its
// texts (the bitmap and toolbar-layout paths), the company, user and user-kind
// codes, the modules, the decimals of amounts of the currency data, the
// transaction, the macro flag and the form's state manager.
struct SessioneGriglia {
    std::string nomeComponente, codSubvoce;
    Variant barraStato = Variant::nothing(), datiValuta = Variant::nothing(), libraries = Variant::nothing(),
            abilitazioni = Variant::nothing();
    int16_t impostazioneAzienda = 0;
    std::array<int32_t, 3> parametriApplicativi{};
    std::string percorsoBitmap, percorsoLayout, codAzienda, codUtente, tipoUtente, moduli;
    int16_t decimaliImporti = 0;
    Variant transazione = Variant::nothing(), stato = Variant::nothing();
    bool vbaEnabled = false;
    std::string tab;      // the tab control that holds the grid
    int16_t pagina = -1;  // and the grid's page
};

// The detail grid's event after a cell of the current row changed: the column's name.
namespace gridev {
inline constexpr DispId ColonnaModificata = 0x6100;
}

class clsGridDettWeb final : public GridControl {
public:
    explicit clsGridDettWeb(std::string name) : GridControl("clsGridDettWeb", std::move(name)) {}
    Ref<ado::Recordset> dataSource;
    // A second recordset the form hands the grid (Recordset), apart from its data
    // source, and the redraw flag (Refresh). Without a data source the grid shows
    // that recordset's rows, for reading: edits and row commands go to the data source.
    Ref<ado::Recordset> recordset;
    bool refresh = false;
    // The rows the grid shows: its data source, or without one the second recordset; none without either.
    Ref<ado::Recordset> mostrato() const { return dataSource ? dataSource : recordset; }
    bool scorrimento = false;  // the form walks the rows
    bool svuotata = false;     // the grid was emptied
    bool inizializzata = false;
    SessioneGriglia sessione;
    std::vector<std::string> chiamate;  // the find box and layout commands, as "Name(level)"
    int32_t RowCount() const;  // 0 without a data source
    // A new row at the end, or (InserisciRiga) before the current row; the recordset
    // appends every new row, so both add one at its end. Nothing without a data source.
    void AggiungiRiga();
    // Deletes the current row; nothing without a data source or current row.
    void EliminaRiga();
    // The user's edit of a cell: `colonna` of the current row takes `valore`, then
    // ColonnaModificata is raised with the column's name. 5 without a current row.
    void ModificaCella(const std::string& colonna, const Variant& valore);
    // The same on row `riga` (from 1), made the current row first; 5 for a row or column it lacks, or a read-only row.
    void ModificaCella(int32_t riga, const std::string& colonna, const Variant& valore);
    void Termina();  // drops the data source, the second recordset and the session values

protected:
    const ClassInfo& own() const override;
    // The description adds the columns with their headings and the rows shown (their values as text,
    // at most the first 500 rows), and whether the cells may be edited.
    void describeMore(forms::Json& o) const override;
};

}  // namespace orv::grids
