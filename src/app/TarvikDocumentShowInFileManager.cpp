#include "src/app/TarvikDocument.h"

#include "platform/ui/FileManagerReveal.h"

void TarvikDocument::showInFinder(const platform::ActionArgument&)
{
    // The desktop's file manager shows the package selected; an untitled document has none.
    if (!fileURL().isEmpty())
        platform::revealInFileManager(fileURL());
}
