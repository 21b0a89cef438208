#pragma once
// Starts the virtual file system for one test and puts it back afterwards:
// mounts are removed and the working directory (and with it the process's
// current directory) returns to where it was.

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "support/ZipFixture.h"

class VfsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes image into the temporary folder as name and mounts it at mountPoint.
    void MountZip(const ZipImage& image, const std::string& name, const std::string& mountPoint);
    std::string ReadAll(const std::string& path);

    TempDir temp;

private:
    std::string originalDirectory_;
};
