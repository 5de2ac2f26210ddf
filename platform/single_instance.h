#pragma once
// Only one instance runs per user. The first start holds a lock file in $XDG_RUNTIME_DIR and
// listens on a local socket beside it, both named after the program. Without that folder they live
// in a folder of the user's own (mode 0700, owned by the user, not a link): "orvid-sync-<uid>" in
// the temporary folder, else "orvid-sync" in the user's cache folder; never in a folder another
// user can write, where a lock created first by someone else would keep the program from starting.
// A later start finds the lock held, asks the first instance over the socket to come forward, and
// must then exit with 0 before it registers controls or creates any device object. When the holder
// of the lock does not answer, the later start says so and exits with an error.
// A lock left by a crashed instance is taken over (the lock records the owner's process id).

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orvid::platform {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        First,          ///< this is the running instance; `activationRequested` will report later starts
        AlreadyRunning, ///< another instance runs and was asked to come forward: exit with 0
        Unreachable,    ///< the lock is held but its holder does not answer: `problem()` says why
    };

    /// `name`: the program's single-instance name ("Orvid Sync"). `folder`: where lock and socket
    /// live; empty = $XDG_RUNTIME_DIR, else the user's private folder (see above).
    explicit SingleInstance(const QString& name = QStringLiteral("Orvid Sync"), const QString& folder = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock or signals the running instance. If the lock can't be created at all (folder
    /// not writable), the program goes on as the first instance (with a trace line). Needs a
    /// QCoreApplication for the socket.
    Result acquireOrSignal();
    /// Releases the lock and closes the socket (also done by the destructor).
    void release();

    QString lockPath() const;
    QString socketPath() const;
    /// Why the running instance could not be reached (after Result::Unreachable).
    QString problem() const { return problem_; }

    /// The folder lock and socket use when none is given.
    static QString defaultFolder();

signals:
    /// A later start asked this instance to come forward (the instance message, lParam 1).
    void activationRequested();

private:
    void onNewConnection();

    QString folder_;
    QString baseName_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace orvid::platform
