#pragma once

#include <string>

namespace vostrel {

// Two records of the same shape that differ only in long field texts: a copy torn between them is still a
// well-formed record, with fields half of one and half of the other. The torn-write helper publishes them
// in turn; the stress test tells the two apart from a torn copy.
inline std::string StressRecord(char fill) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><VostrelLoginParams Version=\"1.0\">"
         "<AuthenticationName>" +
         std::string(900, fill) +
         "</AuthenticationName>"
         "<ComputerName>" +
         std::string(900, fill) +
         "</ComputerName>"
         "<ServerName>" +
         std::string(900, fill) + "</ServerName></VostrelLoginParams>";
}

}  // namespace vostrel
