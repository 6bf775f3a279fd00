// Stand-ins of the suite's grid and list controls that the print/processing
// forms place on their pages: the report-parameter grid usrGrigliaParametri,
// the selection grid usrGrigliaSelezioni, the selection list ORVSelezione and
// the detail grid clsGridDettWeb. Each is a control of the form model
// (found by name, reporting its class name) that keeps only what the forms
// hand it and read back; late-bound callers reach the same members by name
// beside the members every control answers. Built as a static library that
// the forms and their tests link.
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
class usrGrigliaParametri final : public GridControl {
public:
    explicit usrGrigliaParametri(std::string name) : GridControl("usrGrigliaParametri", std::move(name)) {}
    std::vector<std::pair<std::string, std::string>> parametri;
    // Sets the value of the parameter `formula`, adding it when the grid lacks it.
    void ModificaValoreXArray(const std::string& formula, const std::string& valore);
    // The parameters as an array of (name, value) arrays.
    Variant Parametri() const;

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
    // Appends a row given as an array of eight texts (indices 0 to 7); 5 otherwise.
    void ModificaValoreXArray(const Variant& riga);
    Variant Righe() const;  // an array of eight-text arrays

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
class clsGridDettWeb final : public GridControl {
public:
    explicit clsGridDettWeb(std::string name) : GridControl("clsGridDettWeb", std::move(name)) {}
    Ref<ado::Recordset> dataSource;
    bool scorrimento = false;  // the form walks the rows
    bool svuotata = false;     // the grid was emptied
    int32_t RowCount() const;  // 0 without a data source

protected:
    const ClassInfo& own() const override;
};

}  // namespace orv::grids
