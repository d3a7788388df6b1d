// TreeView over QTreeWidget: the node collection with keys and index order, images, expand events.
#include "tree_view.h"

#include "controls.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

namespace platform::ui {

namespace {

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

// --- Node ---

Node::Node(TreeView* tree, QTreeWidgetItem* item, const QString& key) : m_tree(tree), m_item(item), m_key(key)
{
}

QString Node::text() const
{
    return m_item->text(0);
}

void Node::setText(const QString& text)
{
    m_item->setText(0, text);
}

void Node::setImage(const QString& key)
{
    if (!key.isEmpty()) (void)m_tree->checkedPicture(key);
    m_image = key;
    updateIcon();
}

void Node::setExpandedImage(const QString& key)
{
    if (!key.isEmpty()) (void)m_tree->checkedPicture(key);
    m_expandedImage = key;
    updateIcon();
}

void Node::updateIcon()
{
    const QString& key = m_item->isExpanded() && !m_expandedImage.isEmpty() ? m_expandedImage : m_image;
    m_item->setIcon(0, key.isEmpty() ? QIcon() : m_tree->iconFor(key));
}

QColor Node::foreColor() const
{
    const QBrush b = m_item->foreground(0);
    return b.style() == Qt::NoBrush ? m_tree->treeWidget()->palette().color(QPalette::Text) : b.color();
}

void Node::setForeColor(const QColor& color)
{
    m_item->setForeground(0, color);
}

QColor Node::backColor() const
{
    const QBrush b = m_item->background(0);
    return b.style() == Qt::NoBrush ? m_tree->treeWidget()->palette().color(QPalette::Base) : b.color();
}

void Node::setBackColor(const QColor& color)
{
    m_item->setBackground(0, color);
}

bool Node::bold() const
{
    return m_item->font(0).bold();
}

void Node::setBold(bool on)
{
    QFont f = m_item->font(0);
    f.setBold(on);
    m_item->setFont(0, f);
}

bool Node::expanded() const
{
    return m_item->isExpanded();
}

void Node::setExpanded(bool on)
{
    m_item->setExpanded(on);
}

bool Node::selected() const
{
    return m_tree->treeWidget()->currentItem() == m_item;
}

void Node::setSelected(bool on)
{
    if (on)
        m_tree->setSelectedItem(this);
    else if (selected())
        m_tree->setSelectedItem(nullptr);
}

void Node::ensureVisible()
{
    for (QTreeWidgetItem* p = m_item->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->treeWidget()->scrollToItem(m_item);
}

int Node::index() const
{
    return int(m_tree->m_nodes.indexOf(const_cast<Node*>(this))) + 1;
}

Node* Node::parent() const
{
    return m_item->parent() ? m_tree->nodeOf(m_item->parent()) : nullptr;
}

int Node::children() const
{
    return m_item->childCount();
}

Node* Node::child() const
{
    return m_item->childCount() ? m_tree->nodeOf(m_item->child(0)) : nullptr;
}

namespace {

QTreeWidgetItem* sibling(QTreeWidgetItem* item, int offset)
{
    if (QTreeWidgetItem* p = item->parent()) {
        const int i = p->indexOfChild(item) + offset;
        return i >= 0 && i < p->childCount() ? p->child(i) : nullptr;
    }
    QTreeWidget* t = item->treeWidget();
    const int i = t->indexOfTopLevelItem(item) + offset;
    return i >= 0 && i < t->topLevelItemCount() ? t->topLevelItem(i) : nullptr;
}

int siblingCount(QTreeWidgetItem* item)
{
    return item->parent() ? item->parent()->childCount() : item->treeWidget()->topLevelItemCount();
}

int siblingIndex(QTreeWidgetItem* item)
{
    return item->parent() ? item->parent()->indexOfChild(item)
                          : item->treeWidget()->indexOfTopLevelItem(item);
}

} // namespace

Node* Node::next() const
{
    QTreeWidgetItem* s = sibling(m_item, 1);
    return s ? m_tree->nodeOf(s) : nullptr;
}

Node* Node::previous() const
{
    QTreeWidgetItem* s = sibling(m_item, -1);
    return s ? m_tree->nodeOf(s) : nullptr;
}

Node* Node::firstSibling() const
{
    return m_tree->nodeOf(sibling(m_item, -siblingIndex(m_item)));
}

Node* Node::lastSibling() const
{
    return m_tree->nodeOf(sibling(m_item, siblingCount(m_item) - 1 - siblingIndex(m_item)));
}

Node* Node::root() const
{
    QTreeWidgetItem* i = m_item;
    while (i->parent())
        i = i->parent();
    return m_tree->nodeOf(i);
}

QString Node::fullPath() const
{
    QStringList parts;
    for (QTreeWidgetItem* i = m_item; i; i = i->parent())
        parts.prepend(i->text(0));
    return parts.join(m_tree->pathSeparator());
}

// --- TreeView ---

TreeView::TreeView(const ControlInit& init) : Control(init, QStringLiteral("TreeView"))
{
    m_tree = new QTreeWidget(containerWidget());
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setIconSize(QSize(13, 13));
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (Node* n = nodeOf(item)) {
            n->updateIcon();
            if (onExpand) runEventHandler([&] { onExpand(n); });
        }
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (Node* n = nodeOf(item)) {
            n->updateIcon();
            if (onCollapse) runEventHandler([&] { onCollapse(n); });
        }
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (Node* n = nodeOf(item); n && onNodeClick) runEventHandler([&] { onNodeClick(n); });
    });
    // Moving the selection with the keyboard chose the node as a click did.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_settingSelection || !item || QApplication::mouseButtons() != Qt::NoButton) return;
        if (Node* n = nodeOf(item); n && onNodeClick) runEventHandler([&] { onNodeClick(n); });
    });
    setClickFromMouse(true);
    setWidget(m_tree);
}

TreeView::~TreeView()
{
    qDeleteAll(m_nodes);
    m_nodes.clear();
}

void TreeView::setImageList(ImageList* images)
{
    m_images = images;
}

QIcon TreeView::iconFor(const QString& key) const
{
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

Node* TreeView::add(Node* relative, Relationship relationship, const QString& key, const QString& text,
                    const QString& image, const QString& expandedImage)
{
    if (!key.isEmpty()) {
        if (isNumber(key)) throw Error(ErrInvalidKey, QStringLiteral("Invalid key"), key);
        if (m_byKey.contains(key))
            throw Error(ErrKeyNotUnique, QStringLiteral("Key is not unique in collection"), key);
    }
    if (!image.isEmpty()) (void)checkedPicture(image);
    if (!expandedImage.isEmpty()) (void)checkedPicture(expandedImage);

    auto* item = new QTreeWidgetItem(QStringList{text});
    // The icon goes on before the item joins the tree, so that the view hears of it only once.
    if (!image.isEmpty()) item->setIcon(0, iconFor(image));
    if (!relative) {
        if (relationship == tvwFirst)
            m_tree->insertTopLevelItem(0, item);
        else
            m_tree->addTopLevelItem(item);
    } else {
        QTreeWidgetItem* rel = relative->m_item;
        QTreeWidgetItem* parent = rel->parent();
        auto insertAmongSiblings = [&](int position) {
            if (parent)
                parent->insertChild(position, item);
            else
                m_tree->insertTopLevelItem(position, item);
        };
        switch (relationship) {
        case tvwChild:
            rel->addChild(item);
            break;
        case tvwFirst:
            insertAmongSiblings(0);
            break;
        case tvwLast:
            insertAmongSiblings(siblingCount(rel));
            break;
        case tvwNext:
            insertAmongSiblings(siblingIndex(rel) + 1);
            break;
        case tvwPrevious:
            insertAmongSiblings(siblingIndex(rel));
            break;
        default:
            delete item;
            throw Error(380, QStringLiteral("Invalid property value"));
        }
    }
    auto* node = new Node(this, item, key);
    node->m_image = image;
    node->m_expandedImage = expandedImage;
    m_nodes.append(node);
    m_byItem.insert(item, node);
    if (!key.isEmpty()) m_byKey.insert(key, node);
    return node;
}

Node* TreeView::add(const QString& relativeKey, Relationship relationship, const QString& key,
                    const QString& text, const QString& image, const QString& expandedImage)
{
    Node* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        relative = m_byKey.value(relativeKey);
        if (!relative) elementNotFound(relativeKey);
    }
    return add(relative, relationship, key, text, image, expandedImage);
}

Node* TreeView::addRoot(const QString& key, const QString& text, const QString& image)
{
    return add(static_cast<Node*>(nullptr), tvwLast, key, text, image);
}

Node* TreeView::node(const QString& key) const
{
    Node* n = m_byKey.value(key);
    if (!n) elementNotFound(key);
    return n;
}

Node* TreeView::node(int index) const
{
    if (index < 1 || index > m_nodes.size()) throw Error(35600, QStringLiteral("Index out of bounds"));
    return m_nodes[index - 1];
}

Node* TreeView::find(const QString& key) const
{
    return m_byKey.value(key);
}

Node* TreeView::nodeOf(QTreeWidgetItem* item) const
{
    return item ? m_byItem.value(item) : nullptr;
}

void TreeView::forget(Node* node)
{
    for (int i = 0; i < node->m_item->childCount(); ++i)
        forget(nodeOf(node->m_item->child(i)));
    m_nodes.removeOne(node);
    m_byItem.remove(node->m_item);
    if (!node->m_key.isEmpty()) m_byKey.remove(node->m_key);
    delete node;
}

void TreeView::remove(Node* node)
{
    if (!node) return;
    QTreeWidgetItem* item = node->m_item;
    m_settingSelection = true;
    forget(node);
    delete item; // takes its children along
    m_settingSelection = false;
}

void TreeView::remove(const QString& key)
{
    remove(node(key));
}

void TreeView::clear()
{
    m_settingSelection = true;
    m_tree->clear();
    qDeleteAll(m_nodes);
    m_nodes.clear();
    m_byKey.clear();
    m_byItem.clear();
    m_settingSelection = false;
}

Node* TreeView::selectedItem() const
{
    return nodeOf(m_tree->currentItem());
}

void TreeView::setSelectedItem(Node* node)
{
    m_settingSelection = true;
    if (node) {
        m_tree->setCurrentItem(node->m_item);
        node->m_item->setSelected(true);
    } else {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
    m_settingSelection = false;
}

void TreeView::setHideSelection(bool on)
{
    QPalette pal = m_tree->palette();
    const QColor active = pal.color(QPalette::Active, QPalette::Highlight);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, on ? pal.color(QPalette::Base) : active);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 on ? pal.color(QPalette::Text) : pal.color(QPalette::Active, QPalette::HighlightedText));
    m_tree->setPalette(pal);
}

void TreeView::setIndentation(double twips)
{
    m_tree->setIndentation(twipsToPixels(twips));
}

Node* TreeView::hitTest(double x, double y) const
{
    const QPoint p = m_tree->viewport()->mapFrom(m_tree, QPoint(twipsToPixels(x), twipsToPixels(y)));
    return nodeOf(m_tree->itemAt(p));
}

} // namespace platform::ui
