// The platform's typed errors. The application's one guard around every handler turns them
// into the default error dialog and ends the command there.
#pragma once

#include <stdexcept>
#include <string>

// Base of every platform error; what() is the dialog's text (UTF-8).
class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is no number: "'%s' is not a valid floating point value".
class EConvertError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A floating-point division by zero.
class EZeroDivide : public EPlatformError {
 public:
  EZeroDivide() : EPlatformError("Floating point division by zero") {}
};

// A file that cannot be written (or read).
class EFileError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};
