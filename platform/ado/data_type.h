// ADO's enumerations (DataTypeEnum, FieldAttributeEnum, RecordStatusEnum,
// FilterGroupEnum, ...) with their exact numbers, and the two value rules the
// recordset applies by field type: how a value assigned to a field is stored
// (coerce) and how two field values order (compareValues: Null lowest, text
// without regard to case, numbers and dates by value).
#pragma once

#include <cstdint>

#include "cell.h"
#include "platform/com/variant.h"

namespace orv::ado {

enum class DataType : int32_t {
    Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, BSTR = 8,
    Boolean = 11, Variant = 12, Decimal = 14, TinyInt = 16, UnsignedTinyInt = 17, BigInt = 20,
    GUID = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131, DBDate = 133, DBTime = 134,
    DBTimeStamp = 135, VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203,
    VarBinary = 204, LongVarBinary = 205,
};

// FieldAttributeEnum bits.
enum FieldAttribute : int32_t {
    adFldUnspecified = -1, adFldMayDefer = 0x2, adFldUpdatable = 0x4, adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10, adFldIsNullable = 0x20, adFldMayBeNull = 0x40, adFldLong = 0x80,
    adFldRowID = 0x100, adFldRowVersion = 0x200, adFldCacheDeferred = 0x1000, adFldKeyColumn = 0x8000,
};

// RecordStatusEnum values that a row carries; exactly one of them.
enum RecordStatus : int32_t { adRecNew = 1, adRecModified = 2, adRecDeleted = 4, adRecUnmodified = 8 };

enum FilterGroup : int32_t {
    adFilterNone = 0, adFilterPendingRecords = 1, adFilterAffectedRecords = 2,
    adFilterFetchedRecords = 3, adFilterConflictingRecords = 5,
};

enum EditMode : int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum Affect : int32_t { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum MarshalOptions : int32_t { adMarshalAll = 0, adMarshalModifiedOnly = 1 };
enum SearchDirection : int32_t { adSearchForward = 1, adSearchBackward = -1 };
enum ObjectState : int32_t { adStateClosed = 0, adStateOpen = 1 };

bool isTextType(DataType t);
bool isKnownType(int32_t t);

// The value stored when `v` is assigned to a field of type `t`: Null stays
// Null; anything else is converted with VB's rules (text for the character
// types, Long for adInteger, ...). A value that does not convert raises
// 0x80040E21, as ADO does; the field keeps its old value.
Variant coerce(const Variant& v, DataType t);

// Order of two field values for Sort and for criteria: Null and Empty first,
// numbers (Boolean, Date and Currency included) by value, text without regard
// to case, a number before a text that is not numeric. -1, 0 or 1.
int compareValues(const Variant& a, const Variant& b);
// The same order over stored cells, without making Variants when both sides
// are text, numbers or Null.
int compareValues(const Cell& a, const Cell& b);
int compareValues(const Cell& a, const Variant& b);

}  // namespace orv::ado
