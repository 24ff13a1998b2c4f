#pragma once
// How a run of the report's text is set: the size and the cut of its one typeface (Fonts.h). Both
// the measuring of text (Fonts.h) and its writing into the PDF file (PdfText.h) take it.

namespace report {

struct TextStyle {
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const TextStyle&) const = default;
};

}  // namespace report
