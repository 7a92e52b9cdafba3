"""The nineteen tables of the local database, in creation order.

Every table's row class, change set, column metadata and CREATE statement are generated from
this one description by generate_tables.py, so a column is declared once.

Column kinds: integer, text, real, boolean, datetime.
  nullable   the column admits NULL
  default    SQL literal of a constant default, part of the schema ('' or 0.0 written as SQL)
  client     a default computed by the program on insert: 'uuid' or 'now'
  refs       foreign key text, written after the column definition
  secret     left out of the text forms of the row and the change set
"""


def col(name, kind, nullable=False, default=None, client=None, refs=None, secret=False):
    return dict(name=name, kind=kind, nullable=nullable, default=default, client=client,
                refs=refs, secret=secret)


def autoinc_id():
    return col("id", "integer", refs="PRIMARY KEY AUTOINCREMENT")


def server_id():
    return col("id", "integer")


def device_id():
    return col("id", "text", client="uuid")


def table(name, row, companion, columns, unique=(), rowid=False, copy=()):
    """copy: the fields that get a `with<Field>` copy method ('*' for all but the key)."""
    return dict(name=name, row=row, companion=companion, columns=columns, unique=list(unique),
                rowid=rowid, copy=copy)


def made_at():
    """Where a record for the back office was made: the organisation and the terminal the till
    was set up for (till_owner) when it was written, stamped by a trigger on insert. It is sent
    to that terminal of that organisation only. NULL only in rows of a till not set up yet."""
    return [col("organization_id", "integer", nullable=True),
            col("pos_terminal_id", "integer", nullable=True)]


def cascade(parent):
    return f"REFERENCES {parent} (id) ON DELETE CASCADE"


def set_null(parent):
    return f"REFERENCES {parent} (id) ON DELETE SET NULL"


TABLES = [
    table("clients", "Client", "ClientsCompanion", rowid=True, copy="*", columns=[
        device_id(),
        col("external_id", "integer", default="0"),
        col("barcode_id", "text", default="''"),
        col("first_name", "text"),
        col("last_name", "text"),
        col("avatar", "text", nullable=True),
        col("phone_number", "text", nullable=True),
        col("qr_code_id", "text", client="uuid"),
        col("gender", "integer", default="0"),
        col("created_at", "datetime", client="now"),
        col("updated_at", "datetime", client="now"),
        col("synced", "boolean", default="0"),
        col("status", "integer", default="1"),
        col("is_deleted", "boolean", default="0"),
        # Set when the back office refused the customer: its own words, possibly empty. A
        # refused customer is kept with its ledger and waits for a resend.
        col("refusal_reason", "text", nullable=True),
        # Uploads in a row whose answer did not confirm the customer (no usable id, or an
        # entry of its ledger not confirmed); from a few on it counts as refused.
        col("unconfirmed_uploads", "integer", default="0"),
        *made_at(),
    ]),
    table("users", "User", "UsersCompanion", columns=[
        server_id(),
        col("username", "text"),
        col("first_name", "text", default="''"),
        col("last_name", "text", default="''"),
        col("phone_number", "text", nullable=True),
        col("avatar_url", "text", nullable=True),
    ]),
    table("staff_members", "StaffMember", "StaffMembersCompanion", columns=[
        server_id(),
        col("user_id", "integer", refs=cascade("users")),
        col("cashier_external_id", "integer", nullable=True),
        col("is_admin", "boolean", default="0"),
        col("is_salesman", "boolean", default="0"),
        col("password", "text", secret=True),
        col("qrcode_id", "text", nullable=True),
    ]),
    table("carts", "Cart", "CartsCompanion", columns=[
        autoinc_id(),
        col("name", "text"),
        col("client_id", "text", nullable=True, refs=set_null("clients")),
        col("salesman_id", "integer", nullable=True, refs=set_null("staff_members")),
    ]),
    table("categories", "Category", "CategoriesCompanion", columns=[
        autoinc_id(),
        col("external_id", "integer", default="0"),
        col("name", "text"),
        col("main_image", "text", nullable=True),
        col("status", "boolean"),
        col("date", "datetime", client="now"),
    ]),
    table("products", "Product", None, columns=[
        autoinc_id(),
        col("name", "text"),
        col("description", "text", default="''"),
        col("category_id", "integer", nullable=True, refs=set_null("categories")),
        col("image", "text", nullable=True),
        col("price", "real"),
        col("status", "boolean", default="1"),
        col("in_stock", "real", default="0.0"),
        col("bar_code", "text", default="''"),
        col("is_pinned", "boolean", default="0"),
        col("measurement", "integer", default="0"),
    ]),
    table("cart_items", "CartItem", "CartItemsCompanion", unique=[["cart_id", "product_id"]],
          copy=["quantity", "custom_price"], columns=[
        autoinc_id(),
        col("cart_id", "integer", refs=cascade("carts")),
        col("product_id", "integer", refs=cascade("products")),
        col("quantity", "real"),
        col("custom_price", "real", default="0.0"),
    ]),
    table("orders", "Order", "OrdersCompanion", rowid=True, unique=[["cart_id"]], columns=[
        device_id(),
        col("external_id", "integer", nullable=True),
        col("cart_id", "integer"),
        col("client_id", "text", nullable=True),
        col("salesman_id", "integer", nullable=True, refs=set_null("staff_members")),
        col("staff_id", "integer", nullable=True, refs=set_null("staff_members")),
        col("total_price", "real"),
        col("total_price_without_discount", "real"),
        col("change_amount", "real", nullable=True),
        col("date", "datetime", client="now"),
        col("is_refunded", "boolean", default="0"),
        col("refund_date_time", "datetime", nullable=True),
        col("invalidated", "boolean", default="0"),
        col("is_hidden", "boolean", default="0"),
        # The back office's words when it refused the order (invalidated); possibly empty.
        col("refusal_reason", "text", nullable=True),
        # Uploads in a row whose answer did not confirm the order (no usable id, or left out);
        # from a few on it counts as refused.
        col("unconfirmed_uploads", "integer", default="0"),
        *made_at(),
    ]),
    table("orders_products", "OrdersProduct", "OrdersProductsCompanion", columns=[
        autoinc_id(),
        col("cart_id", "integer"),
        col("product_id", "integer"),
        col("product_price", "real"),
        col("custom_product_price", "real", default="0.0"),
        col("effective_product_price", "real", nullable=True),
        col("product_name", "text"),
        col("quantity", "real"),
        col("order_id", "text"),
        col("price_type_id", "integer", nullable=True),
        col("date", "datetime", client="now"),
    ]),
    table("order_payment_methods", "OrderPaymentMethod", "OrderPaymentMethodsCompanion", columns=[
        autoinc_id(),
        col("order_id", "text"),
        col("payment_method", "text"),
        col("payment_method_id", "integer"),
        col("amount", "real"),
    ]),
    table("terminals", "Terminal", "TerminalsCompanion", copy=["theme_mode"], columns=[
        autoinc_id(),
        col("name", "text"),
        col("theme_mode", "text"),
        col("category_layout_type", "text", default="'category_list_horizontal'"),
        col("product_layout_type", "text", default="'product_grid_small'"),
    ]),
    table("organizations", "LOrganization", "OrganizationsCompanion",
          copy=["app_sync_interval", "customize_cart_price", "has_clients", "multi_buyer",
                "main_logo", "bottom_image"], columns=[
        autoinc_id(),
        col("name", "text"),
        col("status", "integer"),
        col("has_clients", "boolean", default="0"),
        col("multi_buyer", "boolean", default="0"),
        col("customize_cart_price", "boolean", default="0"),
        col("main_logo", "text", nullable=True),
        col("bottom_image", "text", nullable=True),
        col("app_sync_interval", "integer", default="3"),
    ]),
    table("sessions", "Session", "SessionsCompanion", rowid=True, columns=[
        device_id(),
        col("staff_id", "integer", refs=cascade("staff_members")),
        col("start_session_time", "datetime", nullable=True),
        col("end_session_time", "datetime", nullable=True),
        col("synced", "boolean", default="0"),
        # As for customers: the back office's words when it refused the shift, and the uploads
        # in a row whose answer did not confirm it.
        col("refusal_reason", "text", nullable=True),
        col("unconfirmed_uploads", "integer", default="0"),
        # When the till left the open shift (another cashier took the till, the cashier logged
        # out, the back office ended the session), on the terminal's own clock: the shift ends
        # at that moment as the network time tells it, once a time server has answered.
        col("left_at", "datetime", nullable=True),
        *made_at(),
    ]),
    table("org_payment_methods", "OrgPaymentMethod", "OrgPaymentMethodsCompanion", columns=[
        autoinc_id(),
        col("org_id", "integer", refs=cascade("organizations")),
        col("name", "text"),
        col("type", "integer"),
        col("default_method", "boolean"),
    ]),
    table("accounts", "Account", "AccountsCompanion", columns=[
        server_id(),
        col("name", "text"),
        col("type", "integer"),
    ]),
    table("client_transactions", "ClientTransaction", "ClientTransactionsCompanion", rowid=True,
          columns=[
        device_id(),
        col("client_id", "text", refs=cascade("clients")),
        col("order_id", "text", nullable=True, refs=set_null("orders")),
        col("staff_id", "integer", nullable=True, refs=set_null("staff_members")),
        col("account_id", "integer", nullable=True, refs=set_null("accounts")),
        col("amount", "real"),
        col("description", "text", default="''"),
        col("created_at", "datetime", client="now"),
        col("synced", "boolean", default="0"),
        *made_at(),
    ]),
    table("org_price_types", "OrgPriceType", "OrgPriceTypesCompanion", columns=[
        server_id(),
        col("name", "text"),
        col("status", "boolean", default="0"),
    ]),
    table("product_price_types", "ProductPriceType", None, columns=[
        server_id(),
        col("product_id", "integer", refs=cascade("products")),
        col("price_type_id", "integer", refs=cascade("org_price_types")),
        col("price", "real", nullable=True),
    ]),
    # The organisation and terminal this till is set up for, with their names as they were
    # chosen: one row (id 1), or none before the first set-up. Every record for the back office
    # is stamped with it as it is written; a set-up for another organisation or terminal
    # replaces it only together with the records of the one before.
    table("till_owner", "TillOwnerRow", None, columns=[
        server_id(),
        col("organization_id", "integer"),
        col("organization_name", "text", default="''"),
        col("pos_terminal_id", "integer"),
        col("pos_terminal_name", "text", default="''"),
    ]),
]

# The tables whose rows are records for the back office, stamped where they were made.
MADE_AT_TABLES = ["clients", "orders", "sessions", "client_transactions"]

# Created after the tables, in this order.
INDICES = [
    ("idxClientsBarcodeId", "idx_clients_barcode_id", "clients",
     "CREATE INDEX idx_clients_barcode_id ON clients (barcode_id)"),
    ("idxClientsStatusDeleted", "idx_clients_status_deleted", "clients",
     "CREATE INDEX idx_clients_status_deleted ON clients (status, is_deleted)"),
]


# Created after the indices, in this order: every record for the back office written without
# its organisation and terminal takes those of the till as it is written.
TRIGGERS = [
    (f"trg{''.join(w.capitalize() for w in t.split('_'))}MadeAt", f"{t}_made_at", t,
     f"CREATE TRIGGER IF NOT EXISTS {t}_made_at AFTER INSERT ON {t} "
     f"WHEN NEW.organization_id IS NULL AND EXISTS (SELECT 1 FROM till_owner) BEGIN "
     f"UPDATE {t} SET organization_id = (SELECT organization_id FROM till_owner WHERE id = 1), "
     f"pos_terminal_id = (SELECT pos_terminal_id FROM till_owner WHERE id = 1) "
     f"WHERE rowid = NEW.rowid; END")
    for t in MADE_AT_TABLES
]
