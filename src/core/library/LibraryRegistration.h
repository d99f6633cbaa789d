#pragma once

// Makes the library model's archive classes known (and the model's, which they hold).
// Called once at start-up; safe to call again.
void registerLibraryClasses();
