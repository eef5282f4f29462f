#pragma once

#include <stdexcept>
#include <string>

namespace velmora::basic {

// A failure of one step of a handler. Handlers that "catch nothing" end at the step that throws;
// the forms runtime catches it at the handler boundary and reports it.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An arithmetic result that leaves the range of its integer type.
class OverflowError : public RuntimeError {
 public:
  OverflowError() : RuntimeError("overflow") {}
};

}  // namespace velmora::basic
