// The client framework's exports of a grid: the rows it shows (those of its
// data source, or without one of the recordset it shows for reading; a clone
// with the same filter and order, so the grid's position stays), written under
// the export folder (ORV_EXPORT_DIR, default "./export") as a file named after
// the window the person sees (its caption), or the grid's name without one:
// EsportaXLS an Excel XML spreadsheet (.xls), EsportaASCII tab-separated text
// (.txt), EsportaCSV ";"-separated values with quotes where a value needs
// them (.csv), EsportaPRN fixed-width columns (.prn); each with a heading row
// of the column names. The path written goes back in the output argument
// where the call has one. No grid, or a grid that shows no rows, is error
// 91 and writes nothing. A file already there is replaced only when the
// person answers Yes to the question; a file written is named in a notice.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orv::client::exports {

enum class Formato { XLS, ASCII, CSV, PRN };

// Writes the grid's rows in the format; the path of the file, "" when the
// person kept the file already there.
std::string esporta(const Variant& griglia, Formato formato);

}  // namespace orv::client::exports
