// Wizard1, the one public class of TallexSetup ("TallexSetup.Wizard1"): the host hands it the
// product folder, window title, settings name and translation database, optionally a connection,
// and runs the new company wizard through StartWizard. Members are reached by name or by their
// dispatch identifiers.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

namespace platform {
class Connection;
}

namespace setup {

using ConnectionRef = std::shared_ptr<platform::Connection>;

class Wizard1
{
public:
    static constexpr const char* ProgId = "TallexSetup.Wizard1";

    enum DispId : int {
        DispNewFileCreated = 0x40030005,
        DispInitialCnn000 = 0x60030004,
        DispInitialLang = 0x60030005,
        DispSeTAppPath = 0x60030006,
        DispStartWizard = 0x60030007,
    };

    // The path of the data file the last StartWizard made; "" when none.
    QString NewFileCreated;

    // vClose False: the wizard works on vActiveCnn until it opens its own. vClose True: lets go of
    // the connection the wizard holds (closing its own); nothing happens when it holds none.
    void InitialCnn000(ConnectionRef& vActiveCnn, bool& vClose);
    // Opens the translation database; on failure shows the path and the error and answers False.
    bool InitialLang(QString& vFile);
    // Keeps the product folder and the settings name and takes vTitle as the library's title.
    void SeTAppPath(QString& vPath, QString& vTitle, QString& INI_Path);
    // Runs the wizard; returns when its start page has closed.
    void StartWizard();

    // Late binding: the dispatch identifier of a member name (any case), 0 when there is none.
    static int dispIdOf(const QString& member);
    // Calls a member by its dispatch identifier. Arguments go by reference: args is updated with
    // what the member left in them. A property is read with no argument and written with one.
    // Raises error 438 for an unknown identifier, 449 for a missing argument.
    QVariant invoke(int dispId, QList<QVariant>& args);
    QVariant invoke(const QString& member, QList<QVariant>& args);
};

} // namespace setup

Q_DECLARE_METATYPE(setup::ConnectionRef)
