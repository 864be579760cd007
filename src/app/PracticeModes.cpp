#include "app/MainWindowHost.h"
#include "copy/CopyPracticeWindow.h"
#include "export/ExportDialog.h"
#include "record/StatisticsWindow.h"
#include "review/DailyPracticeWindow.h"
#include "review/ReviewAudioExport.h"
#include "sending/SendingPractice.h"

namespace lerno {

void InstallPracticeModes(PracticeHost& host) {
  // One line a mode, in the order of their lines in the menus.
  using Install = void (*)(PracticeHost&);
  for (const Install install : {
           &record::installStatistics,
           &AddBandMenu,
           &review::installDailyPractice,
           &installCopyPractice,
           &review::AddReviewAudioMenu,
           &installSendingPractice,
       })
    install(host);
}

} // namespace lerno
