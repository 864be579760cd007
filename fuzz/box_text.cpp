// The text box's lines: any file's lines come back from the box exactly as they went in, and
// are written and read back unchanged.
#include "FuzzInput.h"
#include "side/BoxText.h"
#include "side/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList lines = lerno::ReadTextLines(bytes);
  const lerno::BoxText box = lerno::ToBoxText(lines);
  const QString document = QString(box.text).replace(u'\n', QChar::ParagraphSeparator);
  // The box shows one empty line and no lines alike; an unedited file is never written back.
  const QStringList expected = lines == QStringList{QString()} ? QStringList{} : lines;
  lerno::fuzz::Check(lerno::FromBoxText(document, box.softBreaks) == expected);
  lerno::fuzz::Check(lerno::ReadTextLines(lerno::WriteTextLines(lines)) == lines);
  return 0;
}
