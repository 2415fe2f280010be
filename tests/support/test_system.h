#pragma once
// What the tests ask of the system where POSIX and Windows differ; one implementation file,
// test_system.cpp, beside the private temporary folder's.
#include <string>

namespace testsupport {

// Sets an environment variable of this process (UTF-8 name and value).
void setEnv(const std::string& name, const std::string& value);

// The id of a process other than this one that runs as long as this test does.
unsigned long anotherRunningProcess();

// Sends this process the signal a service manager stops it with (SIGTERM), where the system has
// one; false (and nothing sent) on Windows, where a console control event would reach every
// process on the console, the test runner too.
bool sendTerminateToSelf();

}  // namespace testsupport
