#include "report/list_changes.h"
#include "core/keywords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "core/run_config.h"
#include "fileutil/paths.h"
#include "output/diff_list.h"
#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

namespace {

using Address = std::tuple<int, int, int, int>;

// One entry line of a list with its address.
struct ListEntry {
  // Zone, net, node and point, in this order; the tuple compares them from left to right.
  Address address;
  std::string text;
};

// Reads a list line by line as the comparison counts them (whole lines,
// whatever their length) and follows the address of each entry line.
class ListReader {
 public:
  // The starting zone and net hold until a line in the list sets others. The stream is borrowed
  // and must outlive the reader.
  ListReader(Stream& stream, int zone, int net) : stream_(stream), zone_(zone), net_(net) {}

  // Takes the next line; false at the end of the list.
  bool next(bool mark, std::vector<ListEntry>& marked) {
    if (!get_line(stream_, line_)) return false;
    marked_ = mark;
    // Unmarked lines go through here as well, since a Zone or Host line that did not change still
    // sets the address of the entries below it.
    finish(marked);
    return true;
  }

  // A last line without its line feed.
  void finish(std::vector<ListEntry>& marked) {
    if (line_.empty()) return;
    while (!line_.empty() && (line_.back() == '\n' || line_.back() == '\r')) line_.pop_back();
    Address address;
    // place must stand first in this test: it moves the address on even when the line is not to be
    // recorded.
    if (place(address) && marked_) marked.push_back({address, line_});
    line_.clear();
    marked_ = false;
  }

 private:
  // The address of an entry line; false for comments and other lines.
  bool place(Address& address) {
    // Comments, the old end-of-file byte 0x1A and lines without a comma leave the address as it
    // was.
    if (line_.empty() || line_[0] == ';' || line_[0] == '\x1A') return false;
    const std::size_t comma = line_.find(',');
    if (comma == std::string::npos) return false;
    // The keyword is compared in upper case with blanks and tabs dropped, so " Host" and "HOST"
    // are the same.
    std::string word;
    for (std::size_t i = 0; i < comma; ++i)
      if (line_[i] != ' ' && line_[i] != '\t') word += ascii_upper(line_[i]);
    int number = 0;
    for (std::size_t i = comma + 1; i < line_.size() && line_[i] >= '0' && line_[i] <= '9'; ++i)
      number = number * 10 + (line_[i] - '0');
    int point = 0;
    // With "Zone,2", "Host,123", ",12" and "Point,3" in this order the addresses are 2:2/0,
    // 2:123/0, 2:123/12 and 2:123/12.3. A keyword not named here, or none, makes the number a
    // node.
    if (word == "ZONE") {
      zone_ = number;
      net_ = number;
      node_ = 0;
    } else if (word == "REGION" || word == "HOST") {
      net_ = number;
      node_ = 0;
    } else if (word == "POINT") {
      // Kept out of the members, so the node stays and the next point belongs to the same node.
      point = number;
    } else {
      node_ = number;
    }
    address = {zone_, net_, node_, point};
    return true;
  }

  Stream& stream_;
  std::string line_;
  bool marked_ = false;
  int zone_;
  int net_;
  int node_ = 0;
};

// Reads the digits after the command letter: "D12" gives 12. Without digits the count is 0 and the
// command does nothing.
int command_count(const std::string& line) {
  int n = 0;
  for (std::size_t i = 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) n = n * 10 + (line[i] - '0');
  return n;
}

// Follows the commands over both lists: the entries the commands drop go to
// removed, those they insert to added.
void replay_commands(Stream& commands, Stream& old_list, Stream& new_list, int zone, int net,
                     std::vector<ListEntry>& removed, std::vector<ListEntry>& added) {
  ListReader old_reader(old_list, zone, net);
  ListReader new_reader(new_list, zone, net);
  std::string command;
  std::string skipped;
  while (get_line(commands, command)) {
    const int count = command_count(command);
    for (int i = 0; i < count; ++i) {
      if (command[0] == 'C') {
        old_reader.next(false, removed);
        new_reader.next(false, added);
      } else if (command[0] == 'D') {
        old_reader.next(true, removed);
      } else if (command[0] == 'A') {
        get_line(commands, skipped);
        new_reader.next(true, added);
      }
    }
  }
  old_reader.finish(removed);
  new_reader.finish(added);
}

// The changes in address order: an address both removed and added is a
// changed entry.
std::vector<ListChange> pair_changes(const std::vector<ListEntry>& removed, const std::vector<ListEntry>& added) {
  std::multimap<Address, std::size_t> removed_at;
  for (std::size_t i = 0; i < removed.size(); ++i) removed_at.emplace(removed[i].address, i);
  std::vector<bool> paired(removed.size(), false);
  std::vector<ListChange> changes;
  const auto change = [](ListChange::Kind kind, const Address& a) {
    ListChange c;
    c.kind = kind;
    std::tie(c.zone, c.net, c.node, c.point) = a;
    return c;
  };
  for (const ListEntry& entry : added) {
    auto it = removed_at.find(entry.address);
    if (it != removed_at.end()) {
      ListChange c = change(ListChange::CHANGED, entry.address);
      c.old_line = removed[it->second].text;
      c.new_line = entry.text;
      paired[it->second] = true;
      removed_at.erase(it);
      changes.push_back(std::move(c));
    } else {
      ListChange c = change(ListChange::ADDED, entry.address);
      c.new_line = entry.text;
      changes.push_back(std::move(c));
    }
  }
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (paired[i]) continue;
    ListChange c = change(ListChange::REMOVED, removed[i].address);
    c.old_line = removed[i].text;
    changes.push_back(std::move(c));
  }
  std::stable_sort(changes.begin(), changes.end(), [](const ListChange& a, const ListChange& b) {
    return std::tie(a.zone, a.net, a.node, a.point) < std::tie(b.zone, b.net, b.node, b.point);
  });
  return changes;
}

}  // namespace

ListChanges compare_issues(Env& env, const std::string& old_path, const std::string& new_path,
                           int zone, int net) {
  ListChanges result;
  result.previous = old_path;
  Status opened;
  std::unique_ptr<Stream> old_list = env.open(old_path, Access::Read, StreamMode::Text, opened);
  if (!old_list) {
    // No issue last week: nothing to compare with. One that is there but
    // cannot be read is a failure, not a week without changes.
    FileStatus st;
    if (env.file_status(old_path, st) && !st.exists) return result;
    result.failure = "Unable to open \"" + env.host_path(old_path) + "\" -- " + opened.message();
    return result;
  }
  std::unique_ptr<Stream> new_list = env.open(new_path, Access::Read, StreamMode::Text, opened);
  if (!new_list) {
    result.failure = "Unable to open \"" + env.host_path(new_path) + "\" -- " + opened.message();
    return result;
  }
  const auto read_failure = [&]() {
    const bool old_bad = old_list->error();
    return "Read error on \"" + env.host_path(old_bad ? old_path : new_path) + "\" -- " +
           (old_bad ? old_list : new_list)->error_text();
  };

  DiffWork work;
  work.cpu = env.cpu_level();
  std::unique_ptr<unsigned char[]> area = get_work_area(work.capacity);
  if (!area) {
    result.failure = "No memory to compare the lists";
    return result;
  }
  attach_work_area(work, area.get());
  MemoryStream commands(StreamMode::Binary);
  work.diff_stream = &commands;
  work.old_list.stream = old_list.get();
  work.new_list.stream = new_list.get();
  if (!compare_lists(work) || old_list->error() || new_list->error()) {
    result.failure = read_failure();
    return result;
  }
  area.reset();

  // The commands again, over both lists from their starts.
  if (!old_list->seek(0) || !new_list->seek(0) || !commands.seek(0)) {
    result.failure = read_failure();
    return result;
  }
  std::vector<ListEntry> removed;
  std::vector<ListEntry> added;
  replay_commands(commands, *old_list, *new_list, zone, net, removed, added);
  if (old_list->error() || new_list->error()) {
    result.failure = read_failure();
    return result;
  }
  result.compared = true;

  std::vector<ListChange> changes = pair_changes(removed, added);
  if (changes.size() > kMaxListChanges) {
    result.omitted = changes.size() - kMaxListChanges;
    changes.resize(kMaxListChanges);
  }
  result.changes = std::move(changes);
  return result;
}

ListChanges collect_list_changes(Env& env, const RunConfig& cfg, const RunState& st) {
  std::string ext;
  get_extension(&ext, cfg.outfile_name);
  // Last week's issue for a generic name; the issue about to be replaced
  // for a name with an extension.
  const std::string previous =
      ext.empty() ? build_path("", cfg.output_dir, cfg.outfile_name, st.day_numbers[1])
                  : build_path("", cfg.output_dir, cfg.outfile_name, "");
  return compare_issues(env, previous, st.list_path, cfg.own_address.zone, cfg.own_address.net);
}

}  // namespace vx
