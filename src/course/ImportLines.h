#pragma once
// A batch of patient files of the older system imported one by one (OpenCourse::importFile), and
// the lines of its log, the same in the window and in halcyra-tool.

#include "records/LegacyImport.h"

namespace course {

// One file of the batch and what became of it: imported, or skipped with the reason.
using LegacyImport = records::LegacyImport;

// "SMITH.UVB   2": the file's name without its folder, three blanks, its index in the batch from 0.
using records::legacyFileLine;
// The line under a skipped file's line.
using records::legacySkipLine;
// The last line of a batch: "Import finished: 3 files imported, 1 file skipped."
using records::legacySummaryLine;

}  // namespace course
