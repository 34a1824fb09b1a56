// A CUPS server of the test's own: its ServerRoot, socket, spool and logs in a directory of the
// test, raw queues whose jobs stay in the spool (PreserveJobFiles) for the test to read. The
// test starts and stops it; where cupsd cannot start, Start says why and the test is skipped
// for that reason alone.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace test {

struct SpooledJob {
  int id = 0;
  std::string printerUri;
  std::string name;
  int copies = 0;
  std::string media;
  std::string documentPath;  // the job's document in the spool
};

class PrivateCupsd {
 public:
  PrivateCupsd() = default;
  ~PrivateCupsd();
  // Starts cupsd and waits until its socket answers; false with the reason when it cannot.
  bool Start(std::string& reason);
  void Stop();
  const std::string& socket() const { return socket_; }
  // A raw queue printing to /dev/null; the default destination when `isDefault`.
  bool AddRawQueue(const std::string& name, const std::string& description, bool isDefault);
  // Every job in the spool, read from its control file.
  std::vector<SpooledJob> Jobs() const;
  // The jobs once there are `count` of them with their documents (cupsd writes its control
  // files a moment after it takes a job); what there is after a few seconds otherwise.
  std::vector<SpooledJob> WaitForJobs(size_t count) const;

 private:
  TempDir dir_;
  std::string socket_;
  pid_t pid_ = 0;
};

}  // namespace test
