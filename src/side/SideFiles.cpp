#include "side/SideFiles.h"

#include "platform/Errors.h"

#include <QFile>
#include <QSaveFile>

namespace lerno {

QByteArray ReadWholeFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    raise(openFailedMessage(fileName));
  return file.readAll();
}

void SaveWholeFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  // commit() overlooks a failure of its own final flush (a full disk), so flush first;
  // without a commit the temporary file is discarded and the old file stays.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
      !file.commit())
    raise(createFailedMessage(fileName));
}

} // namespace lerno
