// The interfaces of the validation objects: IclsVaTabella (ORVVAAnag.clsVa<TABLE>,
// ORVVACrm.clsVa<TABLE>) and IclsVcCorrelazione (ORVVAAnag.clsVc<record>). Checks run
// once per new or changed row, in the first-pass row check (0x100); the other checks
// answer an empty error list. Header only: callers create the classes by ProgID.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv::validation {

// What a table object calls, in its order; the class's own interface identity
// (validator_classes.h) answers this interface as well.
struct IclsVaTabella : IDispatch {
    static constexpr Guid iid = guid("{F9C71EF4-C585-45B8-8E8F-A54A58AC7AC6}");
    using Base = IDispatch;

    // saCheckRowBookmark (0x20) and saCheckRow (0x10): the clone by value.
    virtual Variant ValidaRigaBookmark(const Variant& rs, Variant& warning, const Variant& gestVal,
                                       const Variant& infoSystem, Variant& transazione, Variant& bookmark,
                                       Variant& objectParam) = 0;
    virtual Variant ValidaRiga(const Variant& rs, Variant& warning, const Variant& gestVal, const Variant& infoSystem,
                               Variant& transazione, Variant& bookmark, Variant& objectParam) = 0;
    // Row 0 the column names, row 1 their values; an empty array when nothing is to be filled.
    virtual Variant ValoriDefault(Variant& transazione, const Variant& infoSystem, Variant& objectParam) = 0;
    // saCheckTableBefore (0x200), the clone on its first row.
    virtual Variant ValidaTabellaPrima(Variant& rs, Variant& warning, const Variant& gestVal,
                                       const Variant& infoSystem, Variant& transazione, Variant& objectParam) = 0;
    // saCheckRowFirst (0x100): the catalogue's checks and the rule table on the clone's row.
    virtual Variant ValidaRigaPrima(Variant& rs, Variant& warning, const Variant& gestVal, const Variant& infoSystem,
                                    Variant& transazione, Variant& bookmark, Variant& objectParam) = 0;
    // saCheckTableAfterRows (0x40), the clone past its last row.
    virtual Variant ValidaTabellaDopo(Variant& rs, Variant& warning, const Variant& gestVal,
                                      const Variant& infoSystem, Variant& transazione, Variant& objectParam) = 0;
    // saCheckRecord (0x2); `rs` is left unset by the table objects.
    virtual Variant ValidaRecord(Variant& transazione, const Variant& infoSystem, Variant& objectParam,
                                 Variant& rs) = 0;
    // Adds a rule for one of this validator's tables (error 5 for a table or
    // column it does not know, or a condition that does not parse).
    virtual void AggiungiRegola(Variant& transazione, const std::string& tabella, const std::string& campo,
                                const std::string& condizione, int32_t numero, bool warning) = 0;

protected:
    ~IclsVaTabella() = default;
};

// What a correlation calls, in its order.
struct IclsVcCorrelazione : IDispatch {
    static constexpr Guid iid = guid("{C65AA10B-AE91-4940-BDCC-1DF23B8F920B}");
    using Base = IDispatch;

    // Cross-table checks, 0x400 and 0x80.
    virtual Variant ValidaIncrociPrima(Variant& recordsets, Variant& warning, const Variant& gestVal,
                                       const Variant& infoSystem, Variant& transazione, Variant& objectParam) = 0;
    virtual Variant ValidaIncrociDopo(Variant& recordsets, Variant& warning, const Variant& gestVal,
                                      const Variant& infoSystem, Variant& transazione, Variant& objectParam) = 0;
    // The correlation's tables in recordset-array order.
    virtual Variant ElencoTabelle(Variant& transazione, Variant& objectParam) = 0;
    // The column list of one of its tables (error 5 for another table).
    virtual Variant ElencoCampi(Variant& transazione, const std::string& tabella, const Variant& infoSystem,
                                Variant& objectParam) = 0;
    // Row check, 0x10: the recordset on a pending row.
    virtual Variant ValidaRiga(const std::string& tabella, const Variant& rs, Variant& warning,
                               const Variant& gestVal, const Variant& infoSystem, Variant& transazione,
                               Variant& objectParam) = 0;
    // Table check, 0x40: unfiltered, on its first row.
    virtual Variant ValidaTabellaDopo(const std::string& tabella, Variant& rs, Variant& warning,
                                      const Variant& gestVal, const Variant& infoSystem, Variant& transazione,
                                      Variant& objectParam) = 0;
    // Row check with bookmark, 0x20.
    virtual Variant ValidaRigaBookmark(const std::string& tabella, const Variant& rs, Variant& warning,
                                       const Variant& gestVal, const Variant& infoSystem, Variant& transazione,
                                       Variant& bookmark, Variant& objectParam) = 0;
    // First-pass table check, 0x200.
    virtual Variant ValidaTabellaPrima(const std::string& tabella, Variant& rs, Variant& warning,
                                       const Variant& gestVal, const Variant& infoSystem, Variant& transazione,
                                       Variant& objectParam) = 0;
    // First-pass row check, 0x100: the catalogue's checks and the rule table on the row.
    virtual Variant ValidaRigaPrima(const std::string& tabella, Variant& rs, Variant& warning,
                                    const Variant& gestVal, const Variant& infoSystem, Variant& transazione,
                                    Variant& bookmark, Variant& objectParam) = 0;
    // Key check, 0x8.
    virtual Variant ValidaChiavi(Variant& transazione, Variant& recordsets) = 0;
    // A new, empty ORVObjectParam.clsParametriManager bag.
    virtual Variant NuovoObjectParam(Variant& transazione, const Variant& infoSystem) = 0;
    // Whole-object check, 0x2.
    virtual Variant ValidaRecord(Variant& transazione, const Variant& infoSystem, Variant& objectParam,
                                 Variant& recordsets) = 0;
    // As IclsVaTabella::AggiungiRegola, for one of the correlation's tables.
    virtual void AggiungiRegola(Variant& transazione, const std::string& tabella, const std::string& campo,
                                const std::string& condizione, int32_t numero, bool warning) = 0;

protected:
    ~IclsVcCorrelazione() = default;
};

// The site validator's own operation (ORVVAAnag.clsVcSedi only): the number
// for a new site of the subject, above those its sites hold, never handed out twice.
struct IclsVcSedi : IUnknown {
    static constexpr Guid iid = guid("{E4082E16-36D4-48B4-9CCF-461480544F39}");
    virtual int32_t NumeroSede(Variant& transazione, const std::string& codiceSoggetto) = 0;

protected:
    ~IclsVcSedi() = default;
};

// The stateless entry points' operations (ORVVAAnag.clsVcAnagrafiche, clsVcSedi
// and clsVcCliFor): the specializer of a record, the SDK defaults of its tables
// as a keyed collection ("TABLE.column"), and the checks of every new or
// changed row of the recordset array (entry i is the i-th table).
struct IclsVcSdk : IUnknown {
    static constexpr Guid iid = guid("{9D8ACB4F-5E4B-4011-8339-839D26B80013}");
    // A specializer (specializer.h) holding `objectParam`, or a new bag when none is given.
    virtual Variant CreaSpecializer(Variant& transazione, const Variant& infoSystem, Variant& objectParam) = 0;
    virtual Variant ValoriDefaultSdk(Variant& transazione, const Variant& infoSystem, Variant& objectParam) = 0;
    virtual Variant ValidaSdk(Variant& recordsets, Variant& warning, const Variant& gestVal, const Variant& infoSystem,
                              Variant& transazione, const Variant& specializer, Variant& objectParam) = 0;

protected:
    ~IclsVcSdk() = default;
};

}  // namespace orv::validation
