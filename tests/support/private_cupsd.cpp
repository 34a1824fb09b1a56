/*
 * Runs a cupsd process as a child of the test and reads its spool directly. Start writes the
 * configuration into dir_, spawns the server and polls its socket; AddRawQueue then needs that
 * socket, while Jobs and WaitForJobs look only at the files in the spool. pid_ is the shared
 * state: it is nonzero just while there is a child still to be reaped, and Stop relies on that.
 */
#include "support/private_cupsd.h"

#include <cups/cups.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace test {

namespace {

// A successful connect is enough to show that the server listens; nothing is sent. The path is cut
// to fit the address, which is why Start refuses longer ones before it probes.
bool Answers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Looks the program up in PATH and waits for its end. The argv pointers refer to the strings in
// args, which outlive the call; -1 means that it could not be spawned or that a signal ended it.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Runs before dir_ is destroyed, so the server has ended when its directory is removed.
PrivateCupsd::~PrivateCupsd() { Stop(); }

bool PrivateCupsd::Start(std::string& reason) {
  const char* cupsd = "/usr/sbin/cupsd";
  if (::access(cupsd, X_OK) != 0) {
    reason = "cupsd is not installed (/usr/sbin/cupsd)";
    return false;
  }
  const std::string root = dir_.path();
  // A parent has to come before its child, as mkdir makes one level only. The modes are set again
  // by chmod because the umask cuts those given to mkdir, and the root itself was made by mkdtemp
  // for its owner alone.
  for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log"}) ::mkdir((root + "/" + sub).c_str(), 0777);
  // Filters and backends run as lp: they must reach the spool and logs.
  for (const char* sub : {"", "/spool", "/spool/tmp", "/log", "/cache", "/state"}) ::chmod((root + sub).c_str(), 0777);
  socket_ = root + "/cups.sock";
  // The terminating null must fit too, so a path as long as sun_path is already too long: with the
  // 108 bytes of Linux, 107 characters pass.
  if (socket_.size() >= sizeof(sockaddr_un{}.sun_path)) {
    reason = "the socket path is too long: " + socket_;
    return false;
  }
  // FileDevice lets AddRawQueue use a file: URI as the queue's device.
  WriteFile(root + "/etc/cups-files.conf", "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir " +
                                               root + "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                                               "/state\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                                               "/log/access_log\nPageLog " + root +
                                               "/log/page_log\nUser lp\nGroup lp\nFileDevice Yes\n");
  // Without PreserveJobFiles the documents would be gone from the spool once printed, and
  // WaitForJobs could not find them.
  WriteFile(root + "/etc/cupsd.conf", "Listen " + socket_ +
                                          "\nPreserveJobFiles Yes\nPreserveJobHistory Yes\nLogLevel info\nBrowsing "
                                          "No\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n");
  std::string conf = root + "/etc/cupsd.conf", files = root + "/etc/cups-files.conf";
  // With -f cupsd stays in the foreground, so pid_ remains the server's own process and waitpid
  // can watch it.
  std::vector<const char*> argv = {cupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = root + "/log/cupsd.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open, since it copies whatever descriptor 1 is at that moment; both streams
  // then end in cupsd.out.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int rc = posix_spawn(&pid_, cupsd, &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so strerror takes rc and not errno.
  if (rc != 0) {
    pid_ = 0;
    reason = std::string("cupsd could not be run: ") + std::strerror(rc);
    return false;
  }
  for (int i = 0; i < 200; ++i) {  // up to 10 s
    if (Answers(socket_)) return true;
    int status;
    // This reaps the child, so pid_ is cleared at once: Stop must not signal an id that the system
    // may give to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      reason = "cupsd ended at start: " + ReadFile(out) + ReadFile(root + "/log/error_log");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  reason = "cupsd did not answer on " + socket_;
  Stop();
  return false;
}

void PrivateCupsd::Stop() {
  if (!pid_) return;
  ::kill(pid_, SIGTERM);
  // Allows 100 * 50 ms = 5 s for an orderly end; after SIGKILL the wait can block, as that signal
  // cannot be ignored.
  for (int i = 0; i < 100; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

bool PrivateCupsd::AddRawQueue(const std::string& name, const std::string& description, bool isDefault) {
  // The -E has to follow -p, where it enables the queue and makes it accept jobs; before -p it
  // would ask for encryption.
  if (Run({"lpadmin", "-h", socket_, "-p", name, "-E", "-v", "file:/dev/null", "-D", description}) != 0) return false;
  return !isDefault || Run({"lpadmin", "-h", socket_, "-d", name}) == 0;
}

std::vector<SpooledJob> PrivateCupsd::WaitForJobs(size_t count) const {
  std::vector<SpooledJob> jobs;
  for (int i = 0; i < 200; ++i) {  // up to 10 s
    jobs = Jobs();
    // Every job found must have its name and a readable document, not just the first `count`. With
    // a count of 0 an empty spool is complete at once.
    bool complete = jobs.size() >= count && std::all_of(jobs.begin(), jobs.end(), [](const SpooledJob& j) {
      return ::access(j.documentPath.c_str(), R_OK) == 0 && !j.name.empty();
    });
    if (complete) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return jobs;
}

std::vector<SpooledJob> PrivateCupsd::Jobs() const {
  std::vector<SpooledJob> jobs;
  std::string spool = dir_.path() + "/spool";
  DIR* d = ::opendir(spool.c_str());
  if (!d) return jobs;
  while (dirent* e = ::readdir(d)) {
    // Control files are "c" and five digits, such as c00012 for job 12; documents like d00012-001
    // are passed over.
    if (e->d_name[0] != 'c' || std::strlen(e->d_name) != 6) continue;
    int fd = ::open((spool + "/" + e->d_name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ipp_t* ipp = ippNew();
    // A control file that does not parse to its end, such as one still being written, is left out;
    // WaitForJobs sees it on a later look.
    if (ippReadFile(fd, ipp) == IPP_STATE_DATA) {
      SpooledJob job;
      job.id = std::atoi(e->d_name + 1);
      // An attribute that is absent leaves the field's default, so copies stays 0. The strings
      // belong to ipp and are copied before ippDelete.
      if (auto* a = ippFindAttribute(ipp, "job-printer-uri", IPP_TAG_URI)) job.printerUri = ippGetString(a, 0, nullptr);
      if (auto* a = ippFindAttribute(ipp, "job-name", IPP_TAG_NAME)) job.name = ippGetString(a, 0, nullptr);
      if (auto* a = ippFindAttribute(ipp, "copies", IPP_TAG_INTEGER)) job.copies = ippGetInteger(a, 0);
      // IPP_TAG_ZERO matches a value of any type, as media may be a keyword or a name.
      if (auto* a = ippFindAttribute(ipp, "media", IPP_TAG_ZERO)) job.media = ippGetString(a, 0, nullptr);
      char doc[32];
      std::snprintf(doc, sizeof doc, "/d%05d-001", job.id);
      job.documentPath = spool + doc;
      jobs.push_back(job);
    }
    ippDelete(ipp);
    ::close(fd);
  }
  ::closedir(d);
  // readdir gives no useful order; sorting by id puts the jobs in the order they were taken.
  std::sort(jobs.begin(), jobs.end(), [](const SpooledJob& a, const SpooledJob& b) { return a.id < b.id; });
  return jobs;
}

}  // namespace test
