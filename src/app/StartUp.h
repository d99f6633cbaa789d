#pragma once

#include <QString>
#include <QStringList>

// Registers what every library expects to find registered before a document opens: archive
// classes, value transformers, coding substitutes. One function per library, run in layer
// order, once per process.
void startUpLibraries();
// The libraries in the order startUpLibraries runs them.
QStringList startUpLibraryNames();

// What the command line asks of a launch.
struct AppLaunchOptions {
    // "--new-document": one untitled document and nothing restored, as Alt held at launch.
    bool newDocument = false;
    // Files were named: restore the listed documents, but without the fallbacks.
    bool opensDocuments = false;
    // The arguments left for the application (files and URLs).
    QStringList arguments;

    static AppLaunchOptions fromArguments(const QStringList& arguments);
};
