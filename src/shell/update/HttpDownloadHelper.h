#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "platform/http/Request.h"

namespace shell {

class DownloadFileHandler;

// Downloads a large file into a folder with progress, surviving interruptions: the bytes received so far
// stay in a temporary file, and the next attempt asks the server only for the rest (a Range request).
//
// The callback gets the fraction from 0 to 1 while the file arrives and 1 exactly once, when the file is
// in place. A download that fails (error status, network error, stall, a reply that does not continue
// the temporary file) ends its task and calls the callback once with -1; its URL is then forgotten, so
// that the next Download of it starts again and resumes from the temporary file. Main thread only.
class HttpDownloadHelper {
 public:
  using ProgressCallback = std::function<void(double progress)>;

  // Seconds without a byte after which a transfer fails.
  static inline int stallTimeoutSeconds = http::kDefaultStallTimeoutSeconds;

  // Starts downloading `downPath` into the folder `savePath` (created when missing) and returns the
  // watching task's handle; a URL that is already registered returns its handle and starts nothing.
  // The file name (the text after the URL's last "/") must be a safe file name; otherwise the download
  // is refused with an error line, -1 and an empty handle.
  static engine::TaskHandle Download(const std::string& downPath, const std::string& savePath,
                                     ProgressCallback callback);
  // Stops every registered task and transfer; temporary files stay, so a later Download resumes.
  static void StopDownload();

 private:
  static engine::Task _DoDownload(std::string downPath, std::shared_ptr<DownloadFileHandler> receiver,
                                  ProgressCallback callback);
  static void _Forget(const std::string& downPath);

  static inline std::map<std::string, http::RequestPtr> _requestMap;
  static inline std::map<std::string, engine::TaskHandle> _coroutineMap;
};

}  // namespace shell
