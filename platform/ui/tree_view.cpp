// TreeView: the node collection with keys and index order, images and expand events, shown by a
// QTreeView through a model over the nodes.
#include "tree_view.h"

#include "controls.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

namespace platform::ui {

namespace {

// Throws with the missing key or name as the error's detail; being [[noreturn]], callers such as
// node(key) can call it after a null check and still return the pointer on the other path.
[[noreturn]] void elementNotFound(const QString& what)
{
    throw Error(ErrElementNotFound, QStringLiteral("Element not found"), what);
}

bool isNumber(const QString& key)
{
    // Most keys start with a letter: no need to try reading them as numbers.
    for (QChar c : key) {
        if (c.isSpace()) continue;
        if (!c.isDigit() && c != u'.' && c != u'-' && c != u'+') return false;
        break;
    }
    bool ok = false;
    key.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// The view's model: one column, each index pointing at its node. Nothing is created per node.
class TreeModel : public QAbstractItemModel
{
public:
    // Parented to the tree, so Qt deletes the model with it.
    explicit TreeModel(TreeView* tree) : QAbstractItemModel(tree), m_tree(tree) {}

    // An invalid index stands for the hidden root, so the top-level nodes are the root's children.
    // TreeView::nodeOf maps the same invalid index to nullptr instead.
    Node* nodeOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_tree->m_root;
    }
    // The root and nullptr give an invalid index, which Qt takes as the parent of top-level rows.
    // The index is built from m_row, so m_row must be current before this is called.
    QModelIndex indexOf(const Node* node) const
    {
        if (!node || node == m_tree->m_root) return {};
        return createIndex(node->m_row, 0, const_cast<Node*>(node));
    }

    // The index carries the child Node* itself as its internal pointer, so no per-row object is
    // allocated.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (column != 0 || row < 0) return {};
        const Node* p = nodeOf(parent);
        if (row >= p->m_children.size()) return {};
        return createIndex(row, 0, p->m_children[row]);
    }
    // A top-level node's m_parent is the hidden root, which indexOf turns into the invalid index.
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid()) return {};
        return indexOf(static_cast<Node*>(child.internalPointer())->m_parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Only column 0 has children, as Qt models expect.
        if (parent.column() > 0) return 0;
        return int(nodeOf(parent)->m_children.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override
    {
        // Answers from the child list directly, so the view can draw the expand arrow without
        // counting rows.
        return parent.column() <= 0 && !nodeOf(parent)->m_children.isEmpty();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        const Node* n = static_cast<Node*>(index.internalPointer());
        switch (role) {
        case Qt::DisplayRole:
            return n->m_text;
        case Qt::DecorationRole: {
            // While a node is expanded and has an expanded image, that image is shown; otherwise
            // its plain image is used.
            const QString& key = n->shownImage();
            if (key.isEmpty()) return {};
            try {
                // An Error from the picture lookup is caught here, so a bad key only leaves the
                // row without an icon instead of throwing out of painting.
                return QVariant::fromValue(m_tree->iconFor(key));
            } catch (const Error&) {
                return {}; // the image list lost the picture since
            }
        }
        case Qt::ForegroundRole:
            // An invalid colour means no brush, and the view falls back to its palette.
            return n->m_foreColor.isValid() ? QVariant::fromValue(QBrush(n->m_foreColor)) : QVariant();
        case Qt::BackgroundRole:
            return n->m_backColor.isValid() ? QVariant::fromValue(QBrush(n->m_backColor)) : QVariant();
        case Qt::FontRole:
            if (n->m_bold) {
                QFont f;
                f.setBold(true);
                return QVariant::fromValue(f);
            }
            return {};
        default:
            return {};
        }
    }

    // An empty reset: nodes are already linked into their parents' child lists, so this only makes
    // the view ask for every row again. syncView uses it to publish a whole burst of additions at
    // once.
    void resetAll()
    {
        beginResetModel();
        endResetModel();
    }
    // Must be called while the node is still at m_row in its parent's list, before that list is
    // changed.
    void beginRemove(Node* node) { beginRemoveRows(indexOf(node->m_parent), node->m_row, node->m_row); }
    void endRemove() { endRemoveRows(); }
    void beginClear() { beginResetModel(); }
    void endClear() { endResetModel(); }
    // A one-cell dataChanged, enough to redraw a single row.
    void nodeChanged(const Node* node)
    {
        const QModelIndex i = indexOf(node);
        emit dataChanged(i, i);
    }

private:
    TreeView* m_tree;
};

// --- Node ---

Node::Node(TreeView* tree, Node* parent, const QString& key, const QString& text)
    : m_tree(tree), m_parent(parent), m_key(key), m_text(text)
{
}

const QString& Node::shownImage() const
{
    return m_expanded && !m_expandedImage.isEmpty() ? m_expandedImage : m_image;
}

// Called by the setters that change how a node looks (not setTag), after they store the new value.
void Node::changed()
{
    // Nodes the view has not heard of yet are drawn fresh when it does.
    if (!m_tree->m_stale) m_tree->m_model->nodeChanged(this);
}

void Node::setText(const QString& text)
{
    m_text = text;
    changed();
}

void Node::setImage(const QString& key)
{
    // checkedPicture throws when no image list is set. The check runs before the assignment, so a
    // throw leaves the old image in place.
    if (!key.isEmpty()) (void)m_tree->checkedPicture(key);
    m_image = key;
    changed();
}

void Node::setExpandedImage(const QString& key)
{
    if (!key.isEmpty()) (void)m_tree->checkedPicture(key);
    m_expandedImage = key;
    changed();
}

QColor Node::foreColor() const
{
    // An unset colour returns the view's palette colour, so this getter never gives an invalid
    // colour.
    return m_foreColor.isValid() ? m_foreColor : m_tree->treeView()->palette().color(QPalette::Text);
}

void Node::setForeColor(const QColor& color)
{
    m_foreColor = color;
    changed();
}

QColor Node::backColor() const
{
    return m_backColor.isValid() ? m_backColor : m_tree->treeView()->palette().color(QPalette::Base);
}

void Node::setBackColor(const QColor& color)
{
    m_backColor = color;
    changed();
}

void Node::setBold(bool on)
{
    m_bold = on;
    changed();
}

void Node::setExpanded(bool on)
{
    // The early return keeps a repeated call from raising onExpand or onCollapse a second time.
    if (m_expanded == on) return;
    m_expanded = on;
    // applyExpanded marks the tree as syncing, so the view's own expanded or collapsed signal is
    // ignored by viewExpanded and the handler below runs only once.
    m_tree->applyExpanded(this);
    changed();
    TreeView* t = m_tree;
    if (on && t->onExpand)
        runEventHandler([&] { t->onExpand(this); });
    else if (!on && t->onCollapse)
        runEventHandler([&] { t->onCollapse(this); });
}

bool Node::selected() const
{
    return m_tree->m_current == this;
}

void Node::setSelected(bool on)
{
    // Clearing only works on the node that is selected; setSelected(false) on any other node
    // changes nothing.
    if (on)
        m_tree->setSelectedItem(this);
    else if (selected())
        m_tree->setSelectedItem(nullptr);
}

void Node::ensureVisible()
{
    // Each collapsed ancestor is expanded through setExpanded, so each one raises onExpand.
    for (Node* p = parent(); p; p = p->parent())
        p->setExpanded(true);
    // While the view is stale the scroll waits in m_scrollTo, and syncView performs it after its
    // reset.
    m_tree->m_scrollTo = this;
    if (!m_tree->m_stale) {
        m_tree->m_view->scrollTo(modelIndex());
        m_tree->m_scrollTo = nullptr;
    }
}

int Node::index() const
{
    // A linear search of the index order, plus one to make it 1-based.
    return int(m_tree->m_nodes.indexOf(const_cast<Node*>(this))) + 1;
}

Node* Node::parent() const
{
    // Hides the internal root, so top-level nodes report no parent.
    return m_parent == m_tree->m_root ? nullptr : m_parent;
}

Node* Node::child() const
{
    return m_children.isEmpty() ? nullptr : m_children.first();
}

Node* Node::next() const
{
    // Works for top-level nodes too, because their m_parent is the hidden root, which holds them
    // all.
    return m_row + 1 < m_parent->m_children.size() ? m_parent->m_children[m_row + 1] : nullptr;
}

Node* Node::previous() const
{
    return m_row > 0 ? m_parent->m_children[m_row - 1] : nullptr;
}

Node* Node::firstSibling() const
{
    // The list is never empty, since it contains this node.
    return m_parent->m_children.first();
}

Node* Node::lastSibling() const
{
    return m_parent->m_children.last();
}

Node* Node::root() const
{
    const Node* n = this;
    while (n->parent())
        n = n->parent();
    return const_cast<Node*>(n);
}

QString Node::fullPath() const
{
    QStringList parts;
    // Built from the node upward and prepended. For example, "B" under "A" with the separator "\"
    // gives "A\B".
    for (const Node* n = this; n; n = n->parent())
        parts.prepend(n->m_text);
    return parts.join(m_tree->pathSeparator());
}

QModelIndex Node::modelIndex() const
{
    return m_tree->m_model->indexOf(this);
}

// --- TreeView ---

TreeView::TreeView(const ControlInit& init) : Control(init, QStringLiteral("TreeView"))
{
    // The hidden root has no key and is in neither m_nodes nor m_byKey, so count() and node
    // indices leave it out.
    m_root = new Node(this, nullptr, QString(), QString());
    m_model = new TreeModel(this);
    m_view = new QTreeView(containerWidget());
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(true);
    // Uniform heights let the view place rows without measuring each one.
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->header()->setStretchLastSection(false);
    // For every section the header makes again when the model is reset.
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->setIconSize(QSize(13, 13));
    // These also fire when applyExpanded or syncView expand rows; viewExpanded drops those through
    // m_syncing.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& i) { viewExpanded(i, true); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& i) { viewExpanded(i, false); });
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        if (Node* n = nodeOf(i); n && onNodeClick) runEventHandler([&] { onNodeClick(n); });
    });
    // Moving the selection with the keyboard chose the node as a click did.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) {
                // Skips the current-row changes caused by applySelection, remove, clear or the
                // reset in syncView.
                if (m_settingSelection || m_syncing) return;
                m_current = nodeOf(i);
                // With a mouse button down, the clicked signal reports the click, so it is not
                // raised twice. m_current is still updated first.
                if (!m_current || QApplication::mouseButtons() != Qt::NoButton) return;
                if (onNodeClick) runEventHandler([&] { onNodeClick(m_current); });
            });
    setClickFromMouse(true);
    setWidget(m_view);
}

TreeView::~TreeView()
{
    // The view goes first, so that it asks nothing of nodes on their way out.
    m_view->setModel(nullptr);
    // m_nodes holds every node but the root, so the root is deleted on its own.
    qDeleteAll(m_nodes);
    m_nodes.clear();
    delete m_root;
}

void TreeView::setImageList(ImageList* images)
{
    m_images = images;
}

QIcon TreeView::iconFor(const QString& key) const
{
    // The cache key belongs to the pixmap, not to the image key, so two image keys with the same
    // pixmap share one QIcon. m_icons is mutable so this const method can fill it.
    const QPixmap picture = checkedPicture(key);
    auto it = m_icons.constFind(picture.cacheKey());
    if (it == m_icons.constEnd()) it = m_icons.insert(picture.cacheKey(), QIcon(picture));
    return *it;
}

QPixmap TreeView::checkedPicture(const QString& key) const
{
    if (!m_images)
        throw Error(ErrImageListNotSet,
                    QStringLiteral("ImageList must be initialized before it can be used"));
    return m_images->picture(key);
}

Node* TreeView::nodeOf(const QModelIndex& index) const
{
    // Unlike TreeModel::nodeOf, an invalid index gives nullptr here, so a click on empty space
    // reports no node.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

void TreeView::structureChanged()
{
    // Adding many nodes in a loop sets m_stale once and queues one syncView, so the view gets a
    // single reset for the whole loop.
    if (m_stale) return;
    m_stale = true;
    QMetaObject::invokeMethod(
        this, [this] { syncView(); }, Qt::QueuedConnection);
}

void TreeView::syncView() const
{
    // Does nothing when the view is current, or when called again from inside a sync.
    if (!m_stale || m_syncing) return;
    auto* self = const_cast<TreeView*>(this);
    // Saved because the reset moves the scroll bars. They are restored unless a scroll is waiting.
    const int h = m_view->horizontalScrollBar()->value();
    const int v = m_view->verticalScrollBar()->value();
    m_syncing = true;
    // Cleared before the reset, so changed(), applyExpanded and setSelectedItem called from here
    // treat the view as current.
    m_stale = false;
    // One reset tells the view of every node added since; its own state (expanded nodes, the
    // current one) is the nodes' and is given back.
    m_model->resetAll();
    for (Node* n : m_nodes)
        if (n->m_expanded) m_view->setExpanded(n->modelIndex(), true);
    self->applySelection();
    m_syncing = false;
    // A waiting ensureVisible scroll wins over the saved position.
    if (Node* n = self->m_scrollTo) {
        self->m_scrollTo = nullptr;
        m_view->scrollTo(n->modelIndex());
    } else {
        m_view->horizontalScrollBar()->setValue(h);
        m_view->verticalScrollBar()->setValue(v);
    }
}

bool TreeView::filterEvent(QObject*, QEvent* event)
{
    // The view is brought up to date before it draws or the user reaches it.
    if (m_stale) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::FocusIn:
            syncView();
            break;
        default:
            break;
        }
    }
    // Always false, so the event still reaches the view after the sync.
    return false;
}

void TreeView::applyExpanded(Node* node)
{
    // While stale, syncView later expands every node whose m_expanded is set.
    if (m_stale) return; // given to the view when it hears of the nodes
    // Restoring the old value instead of clearing it keeps m_syncing on when this runs during
    // syncView.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_view->setExpanded(node->modelIndex(), node->m_expanded);
    m_syncing = wasSyncing;
}

void TreeView::viewExpanded(const QModelIndex& index, bool on)
{
    if (m_syncing) return;
    Node* n = nodeOf(index);
    // Comparing with the stored state drops echoes of expansions the tree itself applied.
    if (!n || n->m_expanded == on) return;
    // Expanded or collapsed by the user.
    n->m_expanded = on;
    n->changed();
    if (on && onExpand)
        runEventHandler([&] { onExpand(n); });
    else if (!on && onCollapse)
        runEventHandler([&] { onCollapse(n); });
}

void TreeView::applySelection()
{
    // Keeps the currentChanged handler from treating this as a keyboard choice.
    m_settingSelection = true;
    if (m_current) {
        const QModelIndex i = m_current->modelIndex();
        m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    } else {
        m_view->selectionModel()->clear();
    }
    m_settingSelection = false;
}

void TreeView::insertChild(Node* parent, int position, Node* node)
{
    // Every sibling from the insertion point on is renumbered. For example, inserting at 1 into
    // [a, b, c] gives [a, n, b, c], and n, b and c get rows 1 to 3. The model gets no insert
    // notice; the view is reset later instead.
    parent->m_children.insert(position, node);
    for (qsizetype i = position; i < parent->m_children.size(); ++i)
        parent->m_children[i]->m_row = int(i);
    structureChanged();
}

Node* TreeView::add(Node* relative, Relationship relationship, const QString& key, const QString& text,
                    const QString& image, const QString& expandedImage)
{
    // Every check comes before the node is created, so a throw leaves the tree unchanged. An empty
    // key skips both checks and is never indexed, so many nodes may have no key.
    if (!key.isEmpty()) {
        if (isNumber(key)) throw Error(ErrInvalidKey, QStringLiteral("Invalid key"), key);
        if (m_byKey.contains(key))
            throw Error(ErrKeyNotUnique, QStringLiteral("Key is not unique in collection"), key);
    }
    if (!image.isEmpty()) (void)checkedPicture(image);
    if (!expandedImage.isEmpty()) (void)checkedPicture(expandedImage);

    Node* parent = m_root;
    int position = 0;
    // Without a relative, tvwFirst puts the node first and any other value appends it.
    if (!relative) {
        position = relationship == tvwFirst ? 0 : int(m_root->m_children.size());
    } else {
        // tvwFirst, tvwLast, tvwNext and tvwPrevious place the node among the relative's siblings.
        // For example, a relative at row 2 gives position 3 for tvwNext and 2 for tvwPrevious,
        // which pushes the relative down to row 3.
        parent = relative->m_parent;
        switch (relationship) {
        case tvwChild:
            parent = relative;
            position = int(relative->m_children.size());
            break;
        case tvwFirst:
            position = 0;
            break;
        case tvwLast:
            position = int(parent->m_children.size());
            break;
        case tvwNext:
            position = relative->m_row + 1;
            break;
        case tvwPrevious:
            position = relative->m_row;
            break;
        default:
            throw Error(380, QStringLiteral("Invalid property value"));
        }
    }
    auto* node = new Node(this, parent, key, text);
    node->m_image = image;
    node->m_expandedImage = expandedImage;
    insertChild(parent, position, node);
    // The index order is the order of adding, wherever the node sits in the tree.
    m_nodes.append(node);
    if (!key.isEmpty()) m_byKey.insert(key, node);
    return node;
}

Node* TreeView::add(const QString& relativeKey, Relationship relationship, const QString& key,
                    const QString& text, const QString& image, const QString& expandedImage)
{
    Node* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        // An empty relative key means top level. A key that is not found raises ErrElementNotFound
        // before anything is added.
        relative = m_byKey.value(relativeKey);
        if (!relative) elementNotFound(relativeKey);
    }
    return add(relative, relationship, key, text, image, expandedImage);
}

Node* TreeView::addRoot(const QString& key, const QString& text, const QString& image)
{
    // The cast selects the Node* overload of add.
    return add(static_cast<Node*>(nullptr), tvwLast, key, text, image);
}

Node* TreeView::node(const QString& key) const
{
    // No empty key is ever stored, so node("") always raises.
    Node* n = m_byKey.value(key);
    if (!n) elementNotFound(key);
    return n;
}

Node* TreeView::node(int index) const
{
    // 1-based: with three nodes, 3 gives m_nodes[2], while 0 or 4 raises.
    if (index < 1 || index > m_nodes.size()) throw Error(35600, QStringLiteral("Index out of bounds"));
    return m_nodes[index - 1];
}

Node* TreeView::find(const QString& key) const
{
    return m_byKey.value(key);
}

// Walks the subtree children first and collects it without deleting anything, removing keys and
// clearing selection or pending-scroll pointers that point into it.
void TreeView::forget(Node* node, QSet<Node*>& gone)
{
    for (Node* c : node->m_children)
        forget(c, gone);
    gone.insert(node);
    if (!node->m_key.isEmpty()) m_byKey.remove(node->m_key);
    if (m_current == node) m_current = nullptr;
    if (m_scrollTo == node) m_scrollTo = nullptr;
}

void TreeView::remove(Node* node)
{
    if (!node) return;
    // The view must know every node before one it may be showing goes.
    syncView();
    // The handler stays off during removal, and m_current is then read back from the view in one
    // step.
    m_settingSelection = true;
    // Called before the child list changes, while m_row still matches what the view knows.
    m_model->beginRemove(node);
    Node* parent = node->m_parent;
    parent->m_children.removeAt(node->m_row);
    for (qsizetype i = node->m_row; i < parent->m_children.size(); ++i)
        parent->m_children[i]->m_row = int(i);
    QSet<Node*> gone;
    forget(node, gone);
    // Indices of later nodes close up, as node() and index() count through m_nodes.
    m_nodes.removeIf([&](Node* n) { return gone.contains(n); });
    m_model->endRemove();
    // As the view moves its current row off a node that goes, the tree's selection follows.
    m_current = nodeOf(m_view->selectionModel()->currentIndex());
    m_settingSelection = false;
    // Deleted only after endRemove, once the model no longer reports any of these nodes.
    qDeleteAll(gone);
}

void TreeView::remove(const QString& key)
{
    remove(node(key));
}

void TreeView::clear()
{
    // Everything is deleted between the begin and end of the reset, so the view never asks for a
    // freed node.
    m_settingSelection = true;
    m_model->beginClear();
    qDeleteAll(m_nodes);
    m_nodes.clear();
    m_byKey.clear();
    m_root->m_children.clear();
    m_current = nullptr;
    m_scrollTo = nullptr;
    // The reset publishes the empty tree, so a queued syncView finds nothing stale and returns.
    m_stale = false;
    m_model->endClear();
    m_settingSelection = false;
}

void TreeView::setSelectedItem(Node* node)
{
    m_current = node;
    // While stale, syncView applies m_current after its reset.
    if (!m_stale) applySelection();
}

void TreeView::setHideSelection(bool on)
{
    // On: an unfocused selection takes the base and text colours, so it looks like any other row.
    // Off: the active highlight colours are copied into the inactive group.
    QPalette pal = m_view->palette();
    const QColor active = pal.color(QPalette::Active, QPalette::Highlight);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, on ? pal.color(QPalette::Base) : active);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 on ? pal.color(QPalette::Text) : pal.color(QPalette::Active, QPalette::HighlightedText));
    m_view->setPalette(pal);
}

void TreeView::setIndentation(double twips)
{
    // For example, 300 twips is 20 pixels at 15 twips per pixel.
    m_view->setIndentation(twipsToPixels(twips));
}

Node* TreeView::hitTest(double x, double y) const
{
    // Synced first, so indexAt sees the current rows.
    syncView();
    // indexAt works in viewport coordinates, so the point is mapped from the view. For example,
    // (150, 300) twips becomes (10, 20) pixels before mapping.
    const QPoint p = m_view->viewport()->mapFrom(m_view, QPoint(twipsToPixels(x), twipsToPixels(y)));
    return nodeOf(m_view->indexAt(p));
}

} // namespace platform::ui
